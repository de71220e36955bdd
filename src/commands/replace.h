// Replace: replace-string and query-replace-string, and the compiled replacement.
#pragma once
#include <string_view>

#include "text/pattern.h"

extern PatternCells rmcpat;  // rpat compiled (only while rmagical)
extern int rmagical;         // the replacement holds & or a backslash

int rmcstr();
void rmcclear();
// Deletes dlength characters after the point and inserts the replacement: `instr` as it
// stands, or the compiled replacement when use_rmc is set in MAGIC mode.
int delins(int dlength, std::string_view instr, int use_rmc);

int sreplace(int f, int n);  // replace-string
int qreplace(int f, int n);  // query-replace-string
