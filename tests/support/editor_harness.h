// In-process editor tests: boots the real editor against an in-memory terminal and
// runs its real command loop on a thread of its own. Keys are typed as raw bytes that go
// through the real key-sequence reader; after each `type` the editor has consumed every
// byte and is blocked waiting for the next key, so the test may read (and set) any global.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

struct HarnessOptions {
  int rows = 24;
  int cols = 80;
  std::vector<std::string> args;  // command-line arguments after the program name
  bool eol = true;                // the terminal can erase to end of line
  bool reverse = true;            // the terminal has reverse video
  bool scroll = false;            // the terminal can scroll a region of rows
  bool utf8 = false;              // text is UTF-8 (as under a UTF-8 locale); the terminal too
  std::string locale{};           // else LC_CTYPE from this locale, when named (a byte terminal)
};

class EditorHarness {
 public:
  EditorHarness() : EditorHarness(HarnessOptions{}) {}
  explicit EditorHarness(HarnessOptions options);
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  // Types raw bytes ("\x18\x03" is ^X^C; ESC sequences are recognised as keys) and waits
  // until the editor has consumed them and waits for more, or has exited. Typing nothing
  // returns at once: the editor redraws only when a key arrives (a test that needs a
  // redraw without a key may call update() itself while the editor waits).
  void type(std::string_view bytes);

  // The screen as the terminal shows it.
  std::string row(int r) const;          // text of a row, trailing spaces kept (UTF-8 when utf8)
  std::string rows_text() const;         // every row, one per line, for failure output
  std::string message() const;           // the message line, trailing spaces removed
  bool reverse_at(int r, int c) const;   // drawn in reverse video
  int fore_at(int r, int c) const;
  int back_at(int r, int c) const;
  int cursor_row() const;
  int cursor_col() const;
  int bells() const;

  // The terminal takes a new size, as a window system resizes it, and the editor is told
  // as by SIGWINCH; returns once it waits for keys again.
  void resize(int rows, int cols);
  // The same unseen by the editor, as while a child with a process group of its own has
  // the terminal; it may be called from a child's stand-in, on the editor's thread.
  void resize_unseen(int rows, int cols);
  int sent_scrolls() const;  // op_scroll calls that scrolled, with HarnessOptions::scroll

  // What was sent to the terminal since the last clear: every byte written with op_putc,
  // and counters of the other operations.
  const std::string& sent_chars() const;
  int sent_moves() const;
  int sent_erase_eols() const;
  int sent_fore_changes() const;
  int sent_erase_pages() const;
  void clear_sent();

  // The current buffer's text, lines joined by '\n' (a final line end is not shown).
  static std::string buffer_text();
  // The same with "|" where the point is (at the end of the buffer: after a final "\n").
  static std::string text_with_point();
  // Replaces the current buffer's text with `text` ('\n' separates lines; a "|" marks the
  // point, else it goes to the start), unchanged flag and undo list cleared, redraw pending.
  static void set_text(std::string_view text);

  // Binds a key to a command for a test, by the binding table's own rules.
  static void bind(int code, CommandFunction fn);

  bool exited() const;    // the editor ended (quill_main returned)
  int exit_status() const;

 struct State;  // the fake terminal and the editor's thread (opaque)

 private:
  State* s_;
};

// Writes a file for a test and removes it at the end of the test run.
std::string temp_file(std::string_view name, std::string_view contents);
