// Whether text is UTF-8, or Latin-1: decided once at start-up (text/charset.h decides it
// from the locale) and asked by every room, the key reader and the case tables among them. How
// long a sequence is, from its first byte, is the one rule of the encoding the lowest
// rooms need; everything else about characters is in text/charset.h.
#pragma once

bool utf8_text();
void set_utf8_flag(bool on);  // for the charset room, which decides it
// Whether single high bytes are the letters of ISO 8859-1, as under an ISO-8859-1 or
// ISO-8859-15 locale. The C and POSIX locales have no letters beyond ASCII.
bool latin1_text();
void set_latin1_flag(bool on);

inline constexpr int MAX_SEQUENCE = 4;  // bytes of one code point
int utf8_sequence_length(int lead);    // bytes a sequence with this first byte has; 1 if none
