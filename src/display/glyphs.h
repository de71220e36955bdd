// Characters of more than one byte in the screen images. A cell holds its byte, and for
// such a character an id of the character's bytes as well, so that rows still compare
// cell by cell and an unchanged character costs nothing at output time.
#pragma once
#include <cstdint>
#include <string_view>

inline constexpr uint32_t GLYPH_NONE = 0;           // the cell shows its byte
inline constexpr uint32_t GLYPH_TAIL = 0xFFFFFFFF;  // the right half of a wide character
inline constexpr char GLYPH_BYTE = '\x80';          // the byte kept in a glyph's cells

// The id of a character's bytes (the same bytes, the same id). The table's size is
// bounded whatever the files hold: when one more screen could fill it, the redisplay
// empties it and redraws everything (glyphs_need_reset); a character that still finds it
// full is shown as U+FFFD.
uint32_t glyph_id(std::string_view bytes);
std::string_view glyph_bytes(uint32_t id);
bool glyphs_need_reset(int cells);  // fewer than `cells` ids are left
void reset_glyphs();                // every id given so far is void
