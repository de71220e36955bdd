// The grammars built into the editor, with their highlight queries: a table generated at
// configure time from the fetched packages.
#pragma once
#include <cstddef>

struct TSLanguage;

struct GrammarEntry {
  const char* name;  // the language's name, as $syntax shows it
  const TSLanguage* (*language)();
  const char* query;  // its highlights.scm (several joined for a grammar built on another)
  std::size_t query_len;
};

extern const GrammarEntry grammar_table[];
extern const int grammar_count;
