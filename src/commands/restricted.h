// The refusal every command that restricted mode forbids gives.
#pragma once

int resterr();  // the bell, "[That command is RESTRICTED]", FALSE
