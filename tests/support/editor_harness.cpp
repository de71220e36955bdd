#include "support/editor_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <wchar.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/editor.h"
#include "base/globals.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "platform/keyinput.h"
#include "platform/resize.h"
#include "platform/subprocess.h"
#include "platform/terminal.h"
#include "text/charset.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/window.h"

namespace {

struct Cell {
  char ch = ' ';      // '\0': the right half of a wide character
  std::string glyph;  // a UTF-8 terminal's character in this cell, when not ch
  bool reverse = false;
  int fore = 7;
  int back = 0;
};

// Thrown out of the byte reader to end the editor's thread when a test is over.
struct HarnessClosed {};

// Bounds each wait for the editor to become idle, so that an editor stuck in a loop is reported as
// a failure there.
constexpr auto kWaitLimit = std::chrono::seconds(10);

// Set on the editor's thread: a key read anywhere else comes from a command the test
// called itself, which nothing will ever type into.
thread_local bool on_editor_thread = false;

}  // namespace

struct EditorHarness::State {
  HarnessOptions options;
  std::vector<std::vector<Cell>> grid;
  int row = 0, col = 0;
  bool reverse = false;
  int fore = 7, back = 0;
  int bells = 0;
  std::string sent;
  std::string partial;  // the bytes so far of a UTF-8 sequence
  int moves = 0, erase_eols = 0, erase_pages = 0, scrolls = 0;
  int fore_changes = 0;  // op_set_fore calls that changed the foreground

  std::mutex mutex;
  std::condition_variable cv;
  std::deque<unsigned char> pending;
  bool idle = false;
  bool interrupt = false;  // a size change interrupts the wait for a byte
  bool closing = false;
  bool opened = false;  // the editor opened the terminal once
  bool done = false;
  int status = -1;
  std::thread thread;
};

namespace {

// Set before the editor thread starts and cleared after it is joined, since the driver functions
// take no context argument.
EditorHarness::State* fake = nullptr;

Cell& cell_at_cursor() { return fake->grid[fake->row][fake->col]; }

int fake_open() {
  if (fake->opened) {
    // Reopened after a suspension or a child: as on a real terminal, the size it may have
    // taken meanwhile is fitted to at the next key, never assumed here.
    note_resize();
    return 0;
  }
  fake->opened = true;
  term.last_row = fake->options.rows - 1;
  term.max_row = term.last_row;
  term.ncol = fake->options.cols;
  term.max_col = term.ncol;
  eolexist = fake->options.eol;
  revexist = fake->options.reverse;
  // The cursor keys of an ANSI terminal, as a termcap entry would describe them.
  static const struct {
    const char* seq;
    int code;
  } keys[] = {{"\x1b[A", KEY_FUNC | 'P'}, {"\x1b[B", KEY_FUNC | 'N'}, {"\x1b[C", KEY_FUNC | 'F'},
              {"\x1b[D", KEY_FUNC | 'B'}, {"\x1b[H", KEY_FUNC | '<'}, {"\x1b[F", KEY_FUNC | '>'},
              {"\x1b[5~", KEY_FUNC | 'Z'}, {"\x1b[6~", KEY_FUNC | 'V'}, {"\x1b[2~", KEY_FUNC | 'C'},
              {"\x1b[3~", KEY_FUNC | 'D'}};
  for (const auto& k : keys) addkey(k.seq, k.code);
  return 0;
}
void fake_nothing() {}
void advance() {
  if (fake->col < fake->options.cols - 1) ++fake->col;
}

// A UTF-8 terminal: a character shows in the columns wcwidth gives, a combining mark joins
// the cell before, and a byte in no valid sequence shows as U+FFFD.
void fake_put_utf8(int c) {
  std::string& seq = fake->partial;
  // Continuation bytes have 10 as their top two bits. Any other byte that arrives while a sequence
  // is open cuts it short: the unfinished part shows as one U+FFFD, then the new byte is handled
  // in its own right.
  if ((c & 0xC0) != 0x80 || seq.empty()) {
    if (!seq.empty()) {
      seq.clear();
      cell_at_cursor() = Cell{'?', "\xEF\xBF\xBD", fake->reverse, fake->fore, fake->back};
      advance();
    }
    if (c < 0x80) {
      cell_at_cursor() = Cell{static_cast<char>(c), "", fake->reverse, fake->fore, fake->back};
      advance();
      return;
    }
  }
  seq.push_back(static_cast<char>(c));
  // For E2 82 AC the first two bytes return here and the third goes on to be decoded.
  if (static_cast<int>(seq.size()) < utf8_sequence_length(static_cast<unsigned char>(seq[0]))) return;
  Decoded d = utf8_decode(seq.data(), static_cast<int>(seq.size()));
  // A sequence that does not decode over its whole length takes one column as U+FFFD. wcwidth()
  // may also give -1 for an unprintable character, which is neither 0 nor 2 and so takes one cell
  // as well.
  int width = d.len == static_cast<int>(seq.size()) ? wcwidth(d.code) : 1;
  std::string glyph = d.len == static_cast<int>(seq.size()) ? seq : "\xEF\xBF\xBD";
  seq.clear();
  if (width == 0) {
    if (fake->col > 0) {
      Cell& base = fake->grid[fake->row][fake->col - 1];
      // row() shows `glyph` in place of `ch`, so the plain character has to move into it before
      // the mark is added; 'e' with U+0301 then stays in one cell. In column 0 there is no cell
      // before, and the mark is dropped.
      if (base.glyph.empty()) base.glyph = std::string(1, base.ch);
      base.glyph += glyph;
    }
    return;
  }
  cell_at_cursor() = Cell{'?', glyph, fake->reverse, fake->fore, fake->back};
  advance();
  // The right half gets '\0', which row() skips, so the character appears once in the text while
  // later cells keep their true columns.
  if (width == 2) {
    cell_at_cursor() = Cell{'\0', "", fake->reverse, fake->fore, fake->back};
    advance();
  }
}

void fake_putc(int c) {
  fake->sent.push_back(static_cast<char>(c));
  if (fake->row >= static_cast<int>(fake->grid.size())) return;
  if (fake->options.utf8) return fake_put_utf8(c & 0xFF);
  Cell& cell = cell_at_cursor();
  cell = Cell{static_cast<char>(c), "", fake->reverse, fake->fore, fake->back};
  advance();
}
int fake_flush() { return 0; }
void fake_move(int row, int col) {
  ++fake->moves;
  fake->row = std::clamp(row, 0, fake->options.rows - 1);
  fake->col = std::clamp(col, 0, fake->options.cols - 1);
}
void fake_erase_eol() {
  ++fake->erase_eols;
  for (int c = fake->col; c < fake->options.cols; ++c)
    fake->grid[fake->row][c] = Cell{' ', "", false, fake->fore, fake->back};
}
void fake_erase_page() {
  ++fake->erase_pages;
  for (auto& r : fake->grid)
    for (auto& c : r) c = Cell{' ', "", false, fake->fore, fake->back};
  fake->row = fake->col = 0;
}
void fake_beep() { ++fake->bells; }
void fake_reverse(int state) { fake->reverse = state != 0; }
int fake_resolution(const char*) { return 0; }
void fake_fore(int c) {
  if (c != fake->fore) ++fake->fore_changes;
  fake->fore = c;
}
void fake_back(int c) { fake->back = c; }

int fake_scroll(int top, int bottom, int n) {
  auto& g = fake->grid;
  if (top < 0 || bottom >= static_cast<int>(g.size()) || top >= bottom || n == 0) return FALSE;
  ++fake->scrolls;
  std::vector<Cell> blank(fake->options.cols, Cell{' ', "", false, fake->fore, fake->back});
  for (int k = 0; k < std::abs(n); ++k) {
    if (n > 0) {
      g.erase(g.begin() + top);
      g.insert(g.begin() + bottom, blank);
    } else {
      g.erase(g.begin() + bottom);
      g.insert(g.begin() + top, blank);
    }
  }
  fake->row = n > 0 ? bottom : top;
  fake->col = 0;
  return TRUE;
}

bool fake_size(int& rows, int& cols) {
  rows = fake->options.rows;
  cols = fake->options.cols;
  return true;
}

// The byte of the abort key, which ends any prompt; ^G when it takes more than one byte.
int abort_byte() {
  bool one_byte = (abortc & ~(KEY_CTRL | 0xFF)) == 0;
  return one_byte ? ectoc(abortc) : 0x07;
}

int fake_read_byte(int timeout_tenths) {
  std::unique_lock lock(fake->mutex);
  if (fake->pending.empty()) {
    if (timeout_tenths > 0) return -1;  // nothing typed within the time: time-out at once
    if (!on_editor_thread) {
      // Waiting here would hang the test: fail it, and let the abort key end the prompt.
      ADD_FAILURE() << "a command called by the test asked for a key and none was queued (qin)";
      return abort_byte();
    }
    fake->idle = true;
    fake->cv.notify_all();
    fake->cv.wait(lock, [] { return !fake->pending.empty() || fake->closing || fake->interrupt; });
    if (fake->closing) throw HarnessClosed{};
    if (fake->interrupt) {
      fake->interrupt = false;
      fake->idle = false;
      return READ_INTERRUPTED;
    }
  }
  fake->idle = false;
  unsigned char b = fake->pending.front();
  fake->pending.pop_front();
  return b;
}
int fake_no_shell(const char*) { return 127 << 8; }  // as if the shell found no such command
int fake_tty() { return 0; }
int fake_bytes_waiting() {
  std::lock_guard lock(fake->mutex);
  return static_cast<int>(fake->pending.size());
}

void install_fake_terminal() {
  term = Terminal{};  // the geometry a fresh process starts with
  term.op_open = fake_open;
  term.op_close = fake_nothing;
  term.op_keypad_on = fake_nothing;
  term.op_keypad_off = fake_nothing;
  term.op_getc = ttgetc;  // the real reader, over the fake byte source
  term.op_putc = fake_putc;
  term.op_flush = fake_flush;
  term.op_move = fake_move;
  term.op_erase_eol = fake_erase_eol;
  term.op_erase_page = fake_erase_page;
  term.op_erase_page_alt = fake_erase_page;
  term.op_beep = fake_beep;
  term.op_reverse = fake_reverse;
  term.op_resolution = fake_resolution;
  term.op_set_fore = fake_fore;
  term.op_set_back = fake_back;
  if (fake->options.scroll) term.op_scroll = fake_scroll;
  terminal_size = fake_size;
  byte_source.read_byte = fake_read_byte;
  byte_source.bytes_waiting = fake_bytes_waiting;
  // No test process runs a command, stops itself or touches its tty by chance (random
  // typing reaches the shell commands); the shell tests put the real runner back.
  child_ops = ChildOps{fake_no_shell, fake_nothing, fake_tty, fake_tty};
}

}  // namespace

EditorHarness::EditorHarness(HarnessOptions options) : s_(new State) {
  s_->options = std::move(options);
  set_utf8_text(s_->options.utf8);
  if (!s_->options.locale.empty() && !use_text_locale(s_->options.locale.c_str()))
    ADD_FAILURE() << "no locale " << s_->options.locale;
  s_->grid.assign(s_->options.rows, std::vector<Cell>(s_->options.cols));
  fake = s_;
  install_fake_terminal();
  s_->thread = std::thread([this] {
    on_editor_thread = true;
    std::vector<std::string> storage{"quill"};
    storage.insert(storage.end(), s_->options.args.begin(), s_->options.args.end());
    std::vector<char*> argv;
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = -1;
    try {
      status = quill_main(static_cast<int>(storage.size()), argv.data());
    } catch (HarnessClosed&) {
    }
    std::lock_guard lock(s_->mutex);
    s_->status = status;
    s_->done = true;
    s_->cv.notify_all();
  });
  std::unique_lock lock(s_->mutex);
  if (!s_->cv.wait_for(lock, kWaitLimit, [this] { return s_->idle || s_->done; }))
    ADD_FAILURE() << "the editor did not start";
}

EditorHarness::~EditorHarness() {
  {
    std::lock_guard lock(s_->mutex);
    s_->closing = true;
    s_->cv.notify_all();
  }
  // The lock above is released first, because the editor thread needs the mutex to wake up and
  // leave. Teardown follows the join, when no other thread can be using the editor's data, and
  // `fake` stays valid until it is over.
  s_->thread.join();
  editor_teardown();
  set_utf8_text(false);
  fake = nullptr;
  delete s_;
}

void EditorHarness::type(std::string_view bytes) {
  std::unique_lock lock(s_->mutex);
  if (s_->done) {
    ADD_FAILURE() << "typing into an editor that has exited";
    return;
  }
  // The editor clears `idle` when it takes a byte, so waiting for idle with nothing left
  // pending means every byte was consumed and the editor is blocked again.
  for (char b : bytes) s_->pending.push_back(static_cast<unsigned char>(b));
  s_->cv.notify_all();
  // `idle` is still true from the previous wait when the bytes are pushed, so testing it alone
  // would return before the editor had run.
  if (!s_->cv.wait_for(lock, kWaitLimit, [this] { return (s_->idle && s_->pending.empty()) || s_->done; }))
    ADD_FAILURE() << "the editor did not come back to waiting for keys";
}

// Alters the terminal without telling the editor. Cells that still fit keep their contents, new
// ones are blank, and the cursor is pulled back inside.
void EditorHarness::resize_unseen(int rows, int cols) {
  std::lock_guard lock(s_->mutex);
  s_->options.rows = rows;
  s_->options.cols = cols;
  s_->grid.resize(rows);
  for (auto& r : s_->grid) r.resize(cols);
  s_->row = std::clamp(s_->row, 0, rows - 1);
  s_->col = std::clamp(s_->col, 0, cols - 1);
}

void EditorHarness::resize(int rows, int cols) {
  // Called before the lock below because it takes the same mutex, which is not recursive.
  resize_unseen(rows, cols);
  std::unique_lock lock(s_->mutex);
  note_resize();
  s_->interrupt = true;
  // Cleared here on the editor's behalf, so that the old idle state cannot pass for the one that
  // follows the resize.
  s_->idle = false;
  s_->cv.notify_all();
  if (!s_->cv.wait_for(lock, kWaitLimit, [this] { return (s_->idle && !s_->interrupt) || s_->done; }))
    ADD_FAILURE() << "the editor did not come back to waiting for keys after the resize";
}

int EditorHarness::sent_scrolls() const { return s_->scrolls; }

// The result is not indexed by column: a glyph may take several bytes, and the right half of a
// wide character adds none. A row off the grid makes at() throw.
std::string EditorHarness::row(int r) const {
  std::string text;
  for (const Cell& c : s_->grid.at(r)) {
    if (!c.glyph.empty())
      text += c.glyph;
    else if (c.ch != '\0')
      text.push_back(c.ch);
  }
  return text;
}

std::string EditorHarness::rows_text() const {
  std::string all;
  for (int r = 0; r < s_->options.rows; ++r) all += row(r) + "|\n";
  return all;
}

std::string EditorHarness::message() const {
  std::string text = row(s_->options.rows - 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool EditorHarness::reverse_at(int r, int c) const { return s_->grid.at(r).at(c).reverse; }
int EditorHarness::fore_at(int r, int c) const { return s_->grid.at(r).at(c).fore; }
int EditorHarness::back_at(int r, int c) const { return s_->grid.at(r).at(c).back; }
int EditorHarness::cursor_row() const { return s_->row; }
int EditorHarness::cursor_col() const { return s_->col; }
int EditorHarness::bells() const { return s_->bells; }
const std::string& EditorHarness::sent_chars() const { return s_->sent; }
int EditorHarness::sent_moves() const { return s_->moves; }
int EditorHarness::sent_erase_eols() const { return s_->erase_eols; }
int EditorHarness::sent_fore_changes() const { return s_->fore_changes; }
int EditorHarness::sent_erase_pages() const { return s_->erase_pages; }

void EditorHarness::clear_sent() {
  s_->sent.clear();
  s_->moves = s_->erase_eols = s_->erase_pages = s_->scrolls = s_->fore_changes = 0;
}

std::string EditorHarness::buffer_text() {
  std::string text;
  // The lines form a ring closed by the header, which ends the walk. Newlines go between lines
  // only, so an empty buffer and one with a single empty line both give "".
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    if (lp != curbp->first()) text.push_back('\n');
    text.append(lp->text(), lp->used);
  }
  return text;
}

std::string EditorHarness::text_with_point() {
  std::string text;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    if (lp != curbp->first()) text.push_back('\n');
    // Runs one past the last character so that a point at the end of a line shows: offset 2 in
    // "ab" gives "ab|".
    for (int i = 0; i <= lp->used; ++i) {
      if (lp == curwp->point_line && i == curwp->point_offset) text.push_back('|');
      if (i < lp->used) text.push_back(lp->text()[i]);
    }
  }
  // Point can also rest on the header, after the last line: "ab" then gives "ab\n|", and an empty
  // buffer "|".
  if (curwp->point_line == curbp->header) text += curbp->first() == curbp->header ? "|" : "\n|";
  return text;
}

void EditorHarness::set_text(std::string_view text) {
  while (curbp->first() != curbp->header) lfree(curbp->first());
  std::string body(text);
  std::size_t mark = body.find('|');
  // The first '|' gives the position of point and is taken out; later ones stay as text. Without
  // one, point goes to the start.
  if (mark != std::string::npos) body.erase(mark, 1);
  int line = 0, offset = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = body.find('\n', start);
    std::string piece = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    addline(curbp, piece.data(), static_cast<int>(piece.size()));
    if (mark != std::string::npos && mark >= start && (end == std::string::npos || mark <= end)) {
      line = static_cast<int>(std::count(body.begin(), body.begin() + static_cast<long>(start), '\n'));
      offset = static_cast<int>(mark - start);
    }
    // The piece after the last newline is added even when empty, so "a\n" makes two lines and ""
    // makes one.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Line* lp = curbp->first();
  for (int i = 0; i < line; ++i) lp = lp->next;
  curwp->point_line = lp;
  curwp->point_offset = offset;
  curwp->top_line = curbp->first();
  for (auto& m : curwp->mark_line) m = nullptr;
  curbp->flags &= ~BUF_CHANGED;
  undo_zot(curbp);
  // Nothing here draws; the grid shows the new text only once the editor thread runs again and
  // updates the window.
  curwp->update_flags |= WIN_HARD | WIN_MODE | WIN_FORCE;
}

void EditorHarness::bind(int code, CommandFunction fn) {
  ASSERT_EQ(addbinding(KeyBinding{code, BIND_COMMAND, {fn}}), TRUE);
}

bool EditorHarness::exited() const {
  std::lock_guard lock(s_->mutex);
  return s_->done;
}

// Stays -1 until quill_main() has returned, and also when HarnessClosed ended it.
int EditorHarness::exit_status() const {
  std::lock_guard lock(s_->mutex);
  return s_->status;
}

namespace {

// One directory for the files of a test run, removed when the run ends.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char tmpl[] = "/tmp/quill-test-XXXXXX";
    // mkdtemp() replaces the X's in place, so the template has to be a writable array.
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    // With an error code remove_all() reports a failure without throwing, which must not happen in
    // a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

std::string temp_file(std::string_view name, std::string_view contents) {
  // Created on the first call and shared by later ones in the process, so reusing a name
  // overwrites the earlier file.
  static TempDir dir;
  std::filesystem::path p = dir.path / name;
  // Lets `name` contain directories of its own.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return p.string();
}
