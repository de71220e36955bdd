/*
 * Holds the two text flags, both off until set, and sizes UTF-8 sequences by lead byte;
 * continuation bytes and impossible leads count as 1.
 */
#include "base/encoding.h"

namespace {

bool utf8_mode = false;
bool latin1_mode = false;

}  // namespace

bool utf8_text() { return utf8_mode; }
void set_utf8_flag(bool on) { utf8_mode = on; }
bool latin1_text() { return latin1_mode; }
void set_latin1_flag(bool on) { latin1_mode = on; }

int utf8_sequence_length(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}
