/*
 * Turns the system time into local text in a static buffer and cuts the newline.
 */
#include "platform/clock.h"

#include <cstring>
#include <ctime>

const char* timeset() {
  static char text[32];
  text[0] = '\0';
  std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1) || ctime_r(&now, text) == nullptr) return text;
  text[std::strcspn(text, "\n")] = '\0';
  return text;
}
