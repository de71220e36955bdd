// Keyboard input: bytes from the byte source are matched against the key-sequence tree
// and queued, a recognised sequence as one key code.
#include "platform/keyinput.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/encoding.h"
#include "base/keycode.h"
#include "base/status.h"
#include "base/upcalls.h"
#include "platform/hangup.h"
#include "platform/keyseq.h"
#include "platform/mousereport.h"
#include "platform/resize.h"
#include "platform/terminal.h"

namespace {

int key_queue[NQUEUE];
int qread = 0;   // next entry to take
int qwrite = 0;  // where the next entry goes

// A byte read ahead that belongs to the next key: the one that cut a mouse report short.
int held_byte = -1;


// The code of the sequence that introduces a mouse report; no key has it.
constexpr int32_t MOUSE_REPORT_PREFIX = -1;

SeqNode seq_nodes[NSEQNODES];
int seq_used = 0;  // seq_nodes[0] is the root once anything was added
bool seq_start[256];

// Bytes read ahead from the tty: a paste arrives in one read instead of one per byte.
unsigned char read_ahead[4096];
int ahead_next = 0;
int ahead_end = 0;

// Waits for input with SIGWINCH held off until the wait has begun, so that a new size
// that comes just before the wait still ends it; -1 with EINTR when one is waiting.
int wait_for_input(int timeout_ms) {
  sigset_t winch, before;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &winch, &before);
  int ready = -1;
  errno = EINTR;
  if (!resize_pending()) {
    struct pollfd pfd {STDIN_FILENO, POLLIN, 0};
    struct timespec limit {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    ready = ppoll(&pfd, 1, timeout_ms > 0 ? &limit : nullptr, &before);
  }
  int error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return ready;
}

int tty_read_byte(int timeout_ms) {
  if (ahead_next < ahead_end) return read_ahead[ahead_next++];
  // Switch between waiting and timed reads only when the mode changes: one tcsetattr.
  // The poll below keeps the exact time; the tty's own time-out, in tenths, only backs it.
  int tenths = (timeout_ms + 99) / 100;
  cc_t want_min = timeout_ms > 0 ? 0 : 1;
  cc_t want_time = timeout_ms > 0 ? static_cast<cc_t>(tenths > 255 ? 255 : tenths) : 0;
  if (raw_tty.c_cc[VMIN] != want_min || raw_tty.c_cc[VTIME] != want_time) {
    raw_tty.c_cc[VMIN] = want_min;
    raw_tty.c_cc[VTIME] = want_time;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_tty);
  }
  for (;;) {
    // The wait is a poll, which a signal always interrupts: a new size is taken at once,
    // a hang-up ends the editor, while the handlers restart every other call (a file
    // being saved is not cut short).
    if (hangup_pending()) terminal_lost(nullptr);
    int ready = wait_for_input(timeout_ms);
    if (ready < 0 && errno == EINTR) {
      if (resize_pending()) return READ_INTERRUPTED;
      continue;
    }
    if (ready == 0) return -1;
    ssize_t n = read(STDIN_FILENO, read_ahead, sizeof read_ahead);
    if (n > 0) {
      ahead_next = 1;
      ahead_end = static_cast<int>(n);
      return read_ahead[0];
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && timeout_ms > 0) return -1;
    // The terminal is gone or broken; leave it as we found it if it still listens.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_tty);
    return -2;
  }
}

int tty_bytes_waiting() {
  int n = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &n) < 0) n = 0;
  return n + (ahead_end - ahead_next);
}

// Idle means nothing is left to do before the next key: a size change still to be taken
// would redraw after the marker.
void mark_idle() {
  if (std::getenv(IDLE_ENV) == nullptr || held_byte >= 0 || resize_pending() || byte_source.bytes_waiting() > 0)
    return;
  tty_write(IDLE_MARKER, static_cast<long>(std::strlen(IDLE_MARKER)));
}

// A byte from the source; a size change that waits, or that interrupts the wait, is
// taken first, and a wait for a key after it counts as idle again (a wait for a key may
// be timed, when work is to be done without one).
int next_byte(int timeout_ms, bool key_wait = false) {
  for (;;) {
    if (resize_pending()) {
      take_resize();
      if (timeout_ms <= 0 || key_wait) mark_idle();
    }
    int b = byte_source.read_byte(timeout_ms);
    if (b != READ_INTERRUPTED) return b;
  }
}

[[noreturn]] void read_failure() { terminal_lost("** Horrible read error occured **"); }

// The next byte of a sequence within the sequence wait, -1 when none came. Unlike
// grabnowait this keeps a real byte 255 apart from a time-out.
int grab_timed() {
  if (held_byte >= 0) return std::exchange(held_byte, -1);
  int b = next_byte(seq_wait_ms > 0 ? seq_wait_ms : 1);
  if (b < -1) read_failure();
  return b;
}

// The node holding byte b on the level that starts at node, or null.
SeqNode* find_on_level(SeqNode* node, unsigned char b) {
  for (; node != nullptr; node = node->sibling)
    if (node->byte == b) return node;
  return nullptr;
}

constexpr char PASTE_END[] = "\x1b[201~";
constexpr int MARKER_LEN = 6;
std::string paste_text;

// The pasted bytes up to the end marker, or up to a silence that ends a paste whose
// marker was lost; they go around the input queue, whatever their number.
void read_paste() {
  paste_text.clear();
  for (;;) {
    int b = next_byte(PASTE_SILENCE_MS);
    if (b == -1) return;
    if (b < -1) read_failure();
    paste_text.push_back(static_cast<char>(b));
    if (b == '~' && paste_text.size() >= MARKER_LEN &&
        paste_text.compare(paste_text.size() - MARKER_LEN, MARKER_LEN, PASTE_END) == 0) {
      paste_text.resize(paste_text.size() - MARKER_LEN);
      return;
    }
  }
}

}  // namespace

int seq_wait_ms = SEQ_WAIT_DEFAULT_MS;

ByteSource byte_source = {tty_read_byte, tty_bytes_waiting};

void use_tty_byte_source() { byte_source = ByteSource{tty_read_byte, tty_bytes_waiting}; }

void keyinput_reset() {
  qread = qwrite = 0;
  held_byte = -1;
  seq_wait_ms = SEQ_WAIT_DEFAULT_MS;
  paste_text.clear();
  seq_used = 0;
  std::memset(seq_nodes, 0, sizeof seq_nodes);
  std::memset(seq_start, 0, sizeof seq_start);
}

void qin(int entry) {
  if (qwrite == NQUEUE) {
    term.op_beep();
    return;
  }
  key_queue[qwrite++] = entry;
}

// A recognised sequence replaces its own bytes in the queue, from begin on: keys queued
// before it stay.
void qrep(int begin, int entry) {
  qwrite = begin;
  qin(entry);
}

int typahead() {
  if (qwrite > qread || held_byte >= 0) return TRUE;
  return byte_source.bytes_waiting();
}

IdleWork idle_work{};

int grabwait() {
  if (held_byte >= 0) return std::exchange(held_byte, -1);
  while (idle_work.due != nullptr) {
    int ms = idle_work.due();
    if (ms < 0) break;
    if (ms > 0) {
      int b = next_byte(ms, true);
      if (b >= 0) return b;
      if (b < -1) read_failure();
    }
    idle_work.run();
  }
  int b = next_byte(0);
  if (b < 0) read_failure();
  return b;
}

int grabnowait() {
  int b = grab_timed();
  return b < 0 ? 255 : b;
}

namespace {

// Under UTF-8 the rest of a character comes with its first byte (within the time a key
// sequence has), so that its reader finds the character whole in the queue.
void queue_rest_of_character(int lead) {
  for (int left = utf8_sequence_length(lead) - 1; left > 0; --left) {
    int b = grab_timed();
    if (b < 0) return;
    qin(b);
    if ((b & 0xC0) != 0x80) return;
  }
}

}  // namespace

int queued_byte() { return qwrite > qread ? key_queue[qread] : -1; }

namespace {

constexpr int ESC = 0x1b;

// The bytes of a key that begins with a byte other than ESC, matched against the tree
// alone: a recognised sequence becomes its code, anything else stays as plain bytes.
void cook_tree_sequence(int begin, int b) {
  SeqNode* level = &seq_nodes[0];
  for (;;) {
    SeqNode* node = find_on_level(level, static_cast<unsigned char>(b));
    if (node != nullptr && node->child == nullptr) {
      qrep(begin, node->code);
      return;
    }
    if (node == nullptr) {
      if (utf8_text() && b >= 0x80) queue_rest_of_character(b);
      return;
    }
    b = grab_timed();
    if (b < 0) return;  // too slow: the bytes so far stay as plain bytes
    qin(b);
    level = node->child;
  }
}

// The queue entries of an SGR mouse report read whole; none for a malformed report.
void queue_mouse_report(const KeySeqParser& seq) {
  MouseReportParser parser;
  ReportStatus status = REPORT_DROP;
  for (std::size_t i = 1; i < seq.body().size(); ++i) status = parser.feed(static_cast<unsigned char>(seq.body()[i]));
  if (status == REPORT_MORE) status = parser.feed(seq.final_byte());
  if (status != REPORT_DONE) return;
  int group[MOUSE_GROUP_SIZE];
  int count = mouse_group(parser.report(), group);
  for (int i = 0; i < count; ++i) qin(group[i]);
}

// Removes the ESC queued at index at: a paste or a mouse report that follows the meta
// prefix comes as if typed without it.
void unqueue_prefix(int at) {
  std::memmove(key_queue + at, key_queue + at + 1, static_cast<std::size_t>(qwrite - at - 1) * sizeof key_queue[0]);
  --qwrite;
}

// One sequence that began with ESC, matched against the tree of entries and the escape
// grammar side by side: an entry that ends where the grammar's sequence ends (or where
// the grammar has none) wins, a whole sequence no entry names is its key or the unknown
// key, the string forms are dropped, and the bytes of a sequence never become text.
class EscapeMatch {
 public:
  explicit EscapeMatch(int prefix_at) : prefix_at_(prefix_at) {
    level_ = seq_start[ESC] ? find_on_level(&seq_nodes[0], ESC) : nullptr;
    if (level_ != nullptr) level_ = level_->child;
    tree_bytes_.push_back(ESC);
  }

  // Takes the next byte; false once the key is queued.
  bool feed(int b) {
    bool leaf = step_tree(b);
    SeqStep step = grammar_alive_ ? grammar_.feed(static_cast<unsigned char>(b)) : SEQ_STRAY;
    if (grammar_alive_ && step == SEQ_MORE) ++grammar_bytes_;
    if (leaf && step != SEQ_MORE) return finish_with(entry_);
    if (!grammar_alive_) return level_ != nullptr || give_back_bytes();
    if (step == SEQ_DONE) return finish_sequence();
    if (step == SEQ_MORE) return true;
    grammar_alive_ = false;
    if (grammar_bytes_ == 0 && level_ != nullptr) return true;  // an entry of its own, as ESC x y
    if (grammar_bytes_ == 0) queue_prefix();
    else if (entry_ != NO_ENTRY) qin(entry_);
    restart_ = grammar_bytes_ == 0 && b == ESC;
    if (!restart_) held_byte = b;  // a byte that begins something new is matched afresh
    return false;
  }

  // Nothing more came in time.
  void timed_out() {
    if (entry_ != NO_ENTRY) {
      finish_with(entry_);
    } else if (grammar_alive_ && grammar_bytes_ == 0) {
      queue_prefix();
    } else if (grammar_alive_ && grammar_bytes_ == 1) {
      // An introducer left alone (Alt and a letter, as ESC P): the meta prefix and the
      // character.
      queue_prefix();
      qin(last_byte_);
    } else if (!grammar_alive_) {
      give_back_bytes();
    }  // else an unfinished sequence: dropped
  }

  // ESC, then ESC: the first is the meta prefix, and the second begins a new match.
  bool restarts() const { return restart_; }

 private:
  static constexpr int NO_ENTRY = -1;

  // True when b ends an entry of the tree.
  bool step_tree(int b) {
    last_byte_ = b;
    if (level_ == nullptr) return false;
    SeqNode* node = find_on_level(level_, static_cast<unsigned char>(b));
    tree_bytes_.push_back(static_cast<char>(b));
    level_ = node != nullptr ? node->child : nullptr;
    if (node == nullptr || node->child != nullptr) return false;
    if (node->code == MOUSE_REPORT_PREFIX) {
      mouse_reports_ = true;
      return false;
    }
    entry_ = node->code;
    return true;
  }

  void queue_prefix() { qin(ESC); }

  bool finish_with(int code) {
    drop_prefix_if(false);
    qin(code);
    return false;
  }

  bool finish_sequence() {
    if (grammar_.kind() == SEQ_STRING) {
      drop_prefix_if(true);  // an answer to a query: nobody typed it
      return false;
    }
    if (is_paste_start(grammar_)) {
      drop_prefix_if(true);
      qin(PASTE_KEY);
      read_paste();
      return false;
    }
    if (mouse_reports_ && is_mouse_report(grammar_)) {
      drop_prefix_if(true);
      queue_mouse_report(grammar_);
      return false;
    }
    int code = decode_key_sequence(grammar_);
    qin(code != 0 ? code : UNKNOWN_KEY);
    return false;
  }

  // The bytes of a failed tree match as plain bytes, as typed.
  bool give_back_bytes() {
    for (char c : tree_bytes_) qin(static_cast<unsigned char>(c));
    return false;
  }

  // The meta prefix typed before this sequence stays before a key; a paste, a mouse
  // report or a string takes it away.
  void drop_prefix_if(bool drop) {
    if (drop && prefix_at_ >= 0 && prefix_at_ < qwrite) unqueue_prefix(prefix_at_);
    prefix_at_ = -1;
  }

  int prefix_at_;  // where the meta prefix before this sequence is queued, or -1
  SeqNode* level_;
  std::string tree_bytes_;  // the bytes so far while the tree still matches
  KeySeqParser grammar_;
  bool grammar_alive_ = true;
  int grammar_bytes_ = 0;  // the bytes after ESC that the grammar took
  int entry_ = NO_ENTRY;
  bool mouse_reports_ = false;
  bool restart_ = false;
  int last_byte_ = -1;
};

void cook_escape() {
  int prefix_at = -1;
  for (;;) {
    EscapeMatch match(prefix_at);
    int b;
    do {
      b = grab_timed();
      if (b < 0) {
        match.timed_out();
        return;
      }
    } while (match.feed(b));
    if (!match.restarts()) return;
    prefix_at = qwrite - 1;
  }
}

}  // namespace

void cook() {
  int begin = qwrite;  // a recognised sequence replaces its own bytes, not keys queued before
  int b = grabwait();
  if (b == ESC) {
    cook_escape();
    return;
  }
  qin(b);
  if (utf8_text() && b >= 0x80 && !seq_start[b]) {
    queue_rest_of_character(b);
    return;
  }
  if (seq_start[b]) {
    cook_tree_sequence(begin, b);
    return;
  }
  // NUL is the extended group of control-space.
  if (b == 0) {
    qin(1);
    qin(32);
  }
}

std::string take_paste() {
  std::string text;
  text.swap(paste_text);
  return text;
}

namespace {

// The key code of the queued key at index i, and the index after it: a plain byte, a
// recognised sequence, or the extended group (NUL, flags, mouse column and row, character).
int queued_key(int i, int* next) {
  int e = key_queue[i++];
  if (e == 0 && i + 1 < qwrite) {
    int flags = key_queue[i++];
    if ((flags & (KEY_MOUSE >> 8)) && i + 2 < qwrite) i += 2;  // a mouse key brings a position
    e = (flags << 8) | key_queue[i++];
  }
  *next = i;
  return control_folded(e);
}

}  // namespace

bool take_typed_key(int key) {
  while (qwrite < NQUEUE && (held_byte >= 0 || byte_source.bytes_waiting() > 0)) cook();
  for (int i = qread, next; i < qwrite; i = next) {
    if (queued_key(i, &next) != key) continue;
    std::memmove(key_queue + i, key_queue + next, static_cast<std::size_t>(qwrite - next) * sizeof key_queue[0]);
    qwrite -= next - i;
    if (qread == qwrite) qread = qwrite = 0;
    return true;
  }
  return false;
}

int ttgetc() {
  term.op_flush();
  while (qread == qwrite) {
    mark_idle();
    cook();
  }
  int c = key_queue[qread++];
  if (qread == qwrite) qread = qwrite = 0;
  return c;
}

void drop_rest_of_key() { qread = qwrite = 0; }

int addkey(const unsigned char* seq, int code) {
  if (seq == nullptr) return FALSE;
  int len = static_cast<int>(std::strlen(reinterpret_cast<const char*>(seq)));
  if (len < 2) return FALSE;  // a single byte needs no translation

  int matched = 0;
  SeqNode* last = nullptr;  // the node the new branch hangs from, as its sibling
  if (seq_used > 0) {
    SeqNode* level = &seq_nodes[0];
    for (;;) {
      SeqNode* node = find_on_level(level, seq[matched]);
      if (node == nullptr) {
        for (last = level; last->sibling != nullptr; last = last->sibling) {
        }
        break;
      }
      if (++matched == len) return TRUE;  // present already, or a prefix of one
      // Extending a complete sequence would make a node both complete and a prefix.
      if (node->child == nullptr) return FALSE;
      level = node->child;
    }
  }

  if (len - matched > NSEQNODES - seq_used) {
    upcalls.mlwrite("No more room for key entries.");
    return FALSE;
  }
  if (matched == 0) seq_start[seq[0]] = true;
  SeqNode* prev = nullptr;
  for (int i = matched; i < len; ++i) {
    SeqNode* node = &seq_nodes[seq_used++];
    *node = SeqNode{nullptr, nullptr, seq[i], code};
    if (prev != nullptr)
      prev->child = node;
    else if (last != nullptr)
      last->sibling = node;
    prev = node;
  }
  return TRUE;
}

int add_mouse_reports() { return addkey("\x1b[<", MOUSE_REPORT_PREFIX); }

int addkey(const char* seq, int code) { return addkey(reinterpret_cast<const unsigned char*>(seq), code); }
