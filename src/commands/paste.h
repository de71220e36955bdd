// Bracketed paste into the buffer.
#pragma once
#include <string>
#include <string_view>

// The pasted text with every CR, LF and CR LF turned into the one line end of inserted
// strings (CR).
std::string paste_lines(std::string_view text);

// Inserts a paste at the point literally, as one undo step: no binding, indentation,
// wrapping or abbreviation is involved, and OVER mode inserts too.
int insert_paste(std::string_view text);
