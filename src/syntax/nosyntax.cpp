// A build without the grammars (QUILL_SYNTAX=OFF): no language is known, nothing is
// coloured, and the settings are kept only to be read back.
#include "syntax/highlight.h"

constexpr long DEFAULT_SIZE_LIMIT = 8L << 20;
bool syntax_enabled = true;
long syntax_size_limit = DEFAULT_SIZE_LIMIT;

void syntax_init() {
  syntax_enabled = true;
  syntax_size_limit = DEFAULT_SIZE_LIMIT;
}
const char* buffer_language(const Buffer*) { return ""; }
bool set_buffer_language(Buffer*, const char* name) { return name[0] == '\0'; }
void choose_language(Buffer*) {}
bool buffer_coloured(const Buffer*) { return false; }
bool colour_rows(Buffer*, const Line*, int) { return false; }
const uint8_t* row_colours(int, int* len) {
  *len = 0;
  return nullptr;
}
bool syntax_pending() { return false; }
bool syntax_step(long) { return false; }
bool syntax_queries_load(const char**) { return true; }
std::vector<ByteSpan> error_spans(const Buffer*) { return {}; }
