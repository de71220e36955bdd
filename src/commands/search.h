// Search: the search patterns, the scanner shared by search, replace, incremental search
// and tags, and the search and hunt commands.
#pragma once
#include <string_view>

#include "text/pattern.h"

extern JumpTable deltapat;        // skip table of pat
extern JumpTable tapatled;        // skip table of tap (pat reversed)
extern CompiledPattern mcpat;     // pat compiled in MAGIC mode (forward cells and reversed)
extern PatternCells mcdeltapat;   // the plain search, forward
extern PatternCells tapatledcm;   // the plain search, backward
extern int matchlen;              // the last match: its length and leftmost position
extern Line* matchline;
extern int matchoff;

void search_init();   // start-up: the plain patterns, nothing compiled
void search_reset();  // releases every compiled pattern and match text

int readpattern(const char* prompt, char* apat, int srch);
// Copies a pattern into its field (NPAT bytes); one too long for it is refused whole
// with "[Pattern too long]", since a cut one would find other text.
bool take_pattern(char* field, const char* value);
// The scanner: TRUE, FALSE or ABORT. The point-at-end flag TRUE leaves the point where
// the match ended in the scan direction, FALSE where it began. With text_end a forward
// scan also tries the end of the text.
int mcscanner(const PatternCells& cells, int direct, int beg_or_end, int repeats, bool text_end = false);
// The cells a search in that direction uses: compiled in MAGIC mode when the pattern is
// magical, else the plain search.
const PatternCells& search_cells(int direct);
void setjtable();
int mcstr();
void mcclear();
const char* group_text(int g);  // the last match's group g (0: the whole match), "" if none
std::string_view group_match(int g);  // the same, whole even where it holds a NUL byte

// Every match on the current window's rows is shown until the next command (plain: the
// pattern as incremental search takes it, not compiled).
void show_search_matches(bool plain);

int forwsearch(int f, int n);  // search-forward
int backsearch(int f, int n);  // search-reverse
int forwhunt(int f, int n);    // hunt-forward
int backhunt(int f, int n);    // hunt-backward
