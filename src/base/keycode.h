// Key codes: 16 bits, the character in the low byte and the flags above it.
#pragma once

inline constexpr int KEY_CTRL = 0x0100;
inline constexpr int KEY_META = 0x0200;
inline constexpr int KEY_CTLX = 0x0400;
inline constexpr int KEY_FUNC = 0x0800;
inline constexpr int KEY_MOUSE = 0x1000;
inline constexpr int KEY_SHIFT = 0x2000;
inline constexpr int KEY_ALT = 0x4000;

inline constexpr int NKEYTEXT = 16;  // room cmdstr needs

char* cmdstr(int c, char* seq);  // text form of a key code into a buffer of NKEYTEXT bytes
int stock(char* keyname);        // key code of a text form; may rewrite the text in place
int ctoec(int c);                // plain character -> key code
int ectoc(int c);                // key code -> plain character
