// C mode and fences: the indentation of C source as it is typed, and matching fences.
#pragma once

// The newline of C mode: keeps the indentation of the nearest non-empty line above and
// adds one tab step after an opening brace.
int cinsert();
// A closing fence typed n times, moved first to the indentation of its opening fence's
// line when it is the first thing on its line.
int insbrace(int n, int c);
// A "#" typed after only blanks goes to the first column.
int inspound();
// Rests the cursor on the opening fence of the closing fence c just typed, when visible.
int fmatch(int c);

int getfence(int f, int n);  // goto-matching-fence
