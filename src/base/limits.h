// The sizes of the fixed text fields every room shares.
#pragma once

inline constexpr int NPAT = 1025;    // search pattern field: 1,024 bytes and the NUL
inline constexpr int NSTRING = 128;  // general string field
inline constexpr int NTIME = 6;      // "hh:mm"
inline constexpr int NFILEN = 256;  // file name field
inline constexpr int NBUFN = 128;   // buffer name field
inline constexpr int NKEYLEN = 128; // encryption key field
