/*
 * Resolves the kernel's link to the running program and cuts the file name off the real path.
 */
#include "platform/selfpath.h"

#include <limits.h>
#include <stdlib.h>

std::string executable_directory() {
  char real[PATH_MAX];
  if (realpath("/proc/self/exe", real) == nullptr) return {};
  std::string path(real);
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}
