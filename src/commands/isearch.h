// Incremental search: the pattern grows as it is typed and the point follows the match.
#pragma once

int fisearch(int f, int n);  // incremental-search
int risearch(int f, int n);  // reverse-incremental-search

// Takes pasted text into a running incremental search, each character as if quoted, so
// that taking characters back replays it like typed keys. FALSE when no search runs or
// the text does not fit among the recorded keys (nothing is taken then).
int isearch_paste(const char* text, int len);
