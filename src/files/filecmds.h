// File commands.
#pragma once

int readin(const char* fname, int lockfl);
