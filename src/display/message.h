// Mode lines and the message line.
#pragma once
#include <string>
#include <vector>

#include "text/window.h"

void modeline(Window* wp);
void upmode();
void upwind();
void getdtime(char* dest);
void mlwrite(const char* fmt, ...);
void mlforce(const char* s);
void mlabort(const char* s);
void mlerase();
void mlferase();
void mlout(int c);
// Shows the character at the start of s[0..len) at the message-line cursor by the display
// rules, without keeping it in lastmesg (the echo of prompts); returns the columns taken.
int mlshow_char(const char* s, int len);
// Sends a byte of a prompt's echo at the message-line cursor, kept as the line shows it.
void mlput_shown(int c);
// The message line as shown, by column: the bytes of the character that begins there and
// its width (none for the second column of a wide one).
struct ShownCell {
  std::string bytes;
  int width = 0;
};
using ShownLine = std::vector<ShownCell>;
ShownLine mlshown();
// Draws a line kept by mlshown again (after a new terminal size cleared the terminal),
// leaving the cursor at cursor_col, or after the text for -1.
void mlredraw(const ShownLine& line, int cursor_col);
void mlputs(const char* s);
void mlputi(int i, int r);
void mlputli(long l, int r);
void mlputf(int s);
