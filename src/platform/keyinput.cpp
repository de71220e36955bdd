// Keyboard input: bytes from the byte source are matched against the key-sequence tree
// and queued, a recognised sequence as one key code.
#include "platform/keyinput.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/status.h"
#include "base/upcalls.h"
#include "platform/terminal.h"

namespace {

int key_queue[NQUEUE];
int qread = 0;   // next entry to take
int qwrite = 0;  // where the next entry goes

SeqNode seq_nodes[NSEQNODES];
int seq_used = 0;  // seq_nodes[0] is the root once anything was added
bool seq_start[256];

int tty_read_byte(int timeout_tenths) {
  // Switch between waiting and timed reads only when the mode changes: one tcsetattr.
  cc_t want_min = timeout_tenths > 0 ? 0 : 1;
  cc_t want_time = timeout_tenths > 0 ? static_cast<cc_t>(timeout_tenths > 255 ? 255 : timeout_tenths) : 0;
  if (raw_tty.c_cc[VMIN] != want_min || raw_tty.c_cc[VTIME] != want_time) {
    raw_tty.c_cc[VMIN] = want_min;
    raw_tty.c_cc[VTIME] = want_time;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_tty);
  }
  for (;;) {
    unsigned char b;
    ssize_t n = read(STDIN_FILENO, &b, 1);
    if (n == 1) return b;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && timeout_tenths > 0) return -1;
    // The terminal is gone or broken; leave it as we found it if it still listens.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_tty);
    return -2;
  }
}

int tty_bytes_waiting() {
  int n = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &n) < 0) return 0;
  return n;
}

[[noreturn]] void read_failure() {
  std::printf("** Horrible read error occured **\n");
  std::exit(1);
}

// The next byte within half a second, -1 when none came. Unlike grabnowait this keeps a
// real byte 255 apart from a time-out.
int grab_timed() {
  int b = byte_source.read_byte(5);
  if (b < -1) read_failure();
  return b;
}

// The node holding byte b on the level that starts at node, or null.
SeqNode* find_on_level(SeqNode* node, unsigned char b) {
  for (; node != nullptr; node = node->sibling)
    if (node->byte == b) return node;
  return nullptr;
}

void mark_idle() {
  if (std::getenv(IDLE_ENV) == nullptr || byte_source.bytes_waiting() > 0) return;
  tty_write(IDLE_MARKER, static_cast<long>(std::strlen(IDLE_MARKER)));
}

}  // namespace

ByteSource byte_source = {tty_read_byte, tty_bytes_waiting};

void use_tty_byte_source() { byte_source = ByteSource{tty_read_byte, tty_bytes_waiting}; }

void keyinput_reset() {
  qread = qwrite = 0;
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

void qrep(int entry) {
  qread = qwrite = 0;
  qin(entry);
}

int typahead() {
  if (qwrite > qread) return TRUE;
  return byte_source.bytes_waiting();
}

int grabwait() {
  int b = byte_source.read_byte(0);
  if (b < 0) read_failure();
  return b;
}

int grabnowait() {
  int b = grab_timed();
  return b < 0 ? 255 : b;
}

void cook() {
  int b = grabwait();
  qin(b);
  if (!seq_start[b]) {
    // NUL is the extended group of control-space.
    if (b == 0) {
      qin(1);
      qin(32);
    }
    return;
  }
  SeqNode* level = &seq_nodes[0];
  for (;;) {
    SeqNode* node = find_on_level(level, static_cast<unsigned char>(b));
    if (node == nullptr) return;
    if (node->child == nullptr) {
      qrep(node->code);
      return;
    }
    b = grab_timed();
    if (b < 0) return;  // too slow: the bytes so far stay as plain bytes
    qin(b);
    level = node->child;
  }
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

int addkey(const char* seq, int code) { return addkey(reinterpret_cast<const unsigned char*>(seq), code); }
