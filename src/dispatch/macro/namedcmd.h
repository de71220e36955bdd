// Running a command by its name.
#pragma once

int namedcmd(int f, int n);  // execute-named-command
