// Syntax colouring: the parse state of each buffer that has a language, kept up to date
// edit by edit, and the colours of the rows a window shows. Knows nothing of the display:
// it answers, for the lines asked about, a colour for each byte.
#pragma once
#include <cstdint>
#include <vector>

#include "text/line.h"

extern bool syntax_enabled;      // $syncolor: colouring on (where the terminal has colours)
extern long syntax_size_limit;   // $synlimit: buffers of more bytes are not parsed

// At start-up: the settings and colours as they start, no buffer parsed, and the
// listener of text changes (text/edits.h) installed.
void syntax_init();

const char* buffer_language(const Buffer* bp);  // "" for none
// "" takes the language away; false, with nothing changed, for a language not built in.
bool set_buffer_language(Buffer* bp, const char* name);
// The language by the file name and the first line, unless one was set by hand.
void choose_language(Buffer* bp);

// The buffer has a language and colouring is on (its parse may still be running).
bool buffer_coloured(const Buffer* bp);

// The colours of `rows` lines from `top` (fewer when the buffer ends): false when the
// buffer is not coloured now (no language, too big, colouring off, or its first parse
// still running). Then row_colours(i) holds, for row i, one byte per byte of its line (up
// to *len): 0 for the window's colour, else the colour number + 1.
bool colour_rows(Buffer* bp, const Line* top, int rows);
const uint8_t* row_colours(int row, int* len);

// A parse waits to be continued (the first parse of a large file, in slices).
bool syntax_pending();
// Continues the waiting parses for about `micros`; true when one of them completed, so
// that the windows showing its buffer are to be drawn again.
bool syntax_step(long micros);

// The grammars that fail to load are reported once, and their language stays uncoloured.
// For tests: whether every built-in query loads, with the first failure's text.
bool syntax_queries_load(const char** failure);

// Where the parse of bp's text found errors (its complete tree's ERROR nodes, and around
// its MISSING ones): there two parses of one text may recover differently.
struct ByteSpan {
  uint32_t start, end;
};
std::vector<ByteSpan> error_spans(const Buffer* bp);
