// Where the running binary lives, so that the files installed beside it are found
// whichever way it was started (by PATH, by full path, through a symlink).
#pragma once
#include <string>

// The directory of the binary's real file, symlinks resolved ("/usr/bin"); empty when
// the system does not tell.
std::string executable_directory();
