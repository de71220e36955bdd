// Terminal size changes: SIGWINCH only raises a flag; the key reader acts on it between
// bytes (an interrupted read returns for it), so that a new size is taken at once even
// while a prompt or a pop-up waits for a key.
#pragma once

// What a byte source's read returns when a signal interrupted it and a size change waits.
inline constexpr int READ_INTERRUPTED = -3;

void catch_resize();      // installs the SIGWINCH handler
void note_resize();       // a size change waits to be taken (the handler; tests; reopening)
bool resize_pending();
void take_resize();       // clears the flag and runs on_resize

// Installed by the display: fits the editor to the terminal's new size.
extern void (*on_resize)();
// The terminal's size in lines and columns; false when it cannot be told. The tty's by
// default; the in-process tests install their own.
extern bool (*terminal_size)(int& rows, int& cols);
