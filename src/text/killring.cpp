#include "text/killring.h"

#include <string>

#include "base/globals.h"
#include "display/message.h"
#include "text/line.h"
#include "text/memory.h"

KillChunk* kbufh[KILL_RING_SIZE];
KillChunk* kbufp[KILL_RING_SIZE];
int kskip[KILL_RING_SIZE];
int kused[KILL_RING_SIZE] = {KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK,
                             KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK,
                             KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK};
int kill_index = 0;
long yank_length = 0;

namespace {

KillChunk* new_chunk() {
  auto* kp = static_cast<KillChunk*>(room(sizeof(KillChunk)));
  if (kp == nullptr) mlwrite("%%Out of memory");
  return kp;
}

}  // namespace

void kdelete() {
  int i = kill_index;
  for (KillChunk* kp = kbufh[i]; kp != nullptr;) {
    KillChunk* next = kp->next;
    release(kp);
    kp = next;
  }
  kbufh[i] = kbufp[i] = nullptr;
  kskip[i] = 0;
  kused[i] = KILL_CHUNK;  // the "last chunk is full" state: the next append allocates
}

void next_kill() {
  kill_index = (kill_index + 1) % KILL_RING_SIZE;
  kdelete();
}

int kinsert(int back, int c) {
  int i = kill_index;
  if (back == 0) {
    if (kused[i] >= KILL_CHUNK) {
      KillChunk* kp = new_chunk();
      if (kp == nullptr) return FALSE;
      kp->next = nullptr;
      if (kbufh[i] == nullptr)
        kbufh[i] = kp;
      else
        kbufp[i]->next = kp;
      kbufp[i] = kp;
      kused[i] = 0;
    }
    kbufp[i]->text[kused[i]++] = static_cast<char>(c);
    return TRUE;
  }
  if (kskip[i] == 0) {
    KillChunk* kp = new_chunk();
    if (kp == nullptr) return FALSE;
    kp->next = kbufh[i];
    if (kbufh[i] == nullptr) {
      kbufp[i] = kp;
      kused[i] = KILL_CHUNK;
    }
    kbufh[i] = kp;
    kskip[i] = KILL_CHUNK;
  }
  kbufh[i]->text[--kskip[i]] = static_cast<char>(c);
  return TRUE;
}

void begin_kill() {
  if (!(lastflag & CF_KILL)) next_kill();
  thisflag |= CF_KILL;
}

void kill_ring_reset() {
  for (kill_index = 0; kill_index < KILL_RING_SIZE; ++kill_index) kdelete();
  kill_index = 0;
  yank_length = 0;
}

namespace {

constexpr int CR = '\r';  // a line break in the ring's text

// Reads a slot's text in order, one character at a time.
class KillReader {
 public:
  explicit KillReader(int slot) : slot_(slot), kp_(kbufh[slot]), i_(kskip[slot]) { settle(); }
  bool done() const { return kp_ == nullptr; }
  int peek() const { return static_cast<unsigned char>(kp_->text[i_]); }
  void next() {
    ++i_;
    settle();
  }

 private:
  int end() const { return kp_->next == nullptr ? kused[slot_] : KILL_CHUNK; }
  // Steps over chunk ends (and an empty last chunk) so that peek always has a character.
  void settle() {
    while (kp_ != nullptr && i_ >= end()) {
      kp_ = kp_->next;
      i_ = 0;
    }
  }
  int slot_;
  KillChunk* kp_;
  int i_;
};

// Inserts the characters up to the next CR (or the end) with one insertion, so that a
// long line grows once instead of once per character. Adds what went in to yank_length.
int insert_run(KillReader& reader) {
  constexpr long most = 1L << 30;  // a run longer than any line can be is refused by linsert
  KillReader ahead = reader;
  long len = 0;
  while (!ahead.done() && ahead.peek() != CR && len < most) {
    ++len;
    ahead.next();
  }
  // Gathered first, into a buffer kept from run to run: the chunks are not one run of
  // memory, and the insertion must be told with its real bytes.
  static std::string run;
  run.resize(static_cast<std::size_t>(len));
  for (long k = 0; k < len; ++k, reader.next()) run[static_cast<std::size_t>(k)] = static_cast<char>(reader.peek());
  int status = linsert_bytes(run.data(), static_cast<int>(len));
  if (status != TRUE) return status;
  yank_length += len;
  return TRUE;
}

int insert_slot_text() {
  yank_length = 0;
  for (KillReader reader(kill_index); !reader.done();) {
    int status;
    if (reader.peek() == CR) {
      status = lnewline();
      reader.next();
      if (status == TRUE) ++yank_length;
    } else {
      status = insert_run(reader);
    }
    // Stopping keeps yank_length to what is really there for yank-pop to take back.
    if (status != TRUE) return status;
  }
  return TRUE;
}

void step_ring(int direction) {
  int start = kill_index;
  do kill_index = (kill_index + direction + KILL_RING_SIZE) % KILL_RING_SIZE;
  while (kbufh[kill_index] == nullptr && kill_index != start);
}

}  // namespace

int yank(int f, int n) {
  if (curbp->modes & MODE_VIEW) return rdonly();
  if (n < 0) return FALSE;
  if (kbufh[kill_index] == nullptr) {
    yank_length = 0;
    return TRUE;
  }
  Line* before = curwp->point_line->prev;
  int offset = curwp->point_offset;
  while (n-- > 0) {
    int status = insert_slot_text();
    if (status != TRUE) return status;
  }
  if (yankflag) {
    curwp->point_line = before->next;
    curwp->point_offset = offset;
    curwp->update_flags |= WIN_MOVE;
  }
  thisflag |= CF_YANK;
  return TRUE;
}

int cycle_ring(int f, int n) {
  if (!f || n == 0) return TRUE;
  // A negative count steps toward newer kills.
  int direction = n > 0 ? -1 : 1;
  long steps = n > 0 ? n : -static_cast<long>(n);
  int filled = 0;
  for (int i = 0; i < KILL_RING_SIZE; ++i) filled += kbufh[i] != nullptr;
  if (filled == 0) return TRUE;
  // After the first step the stepping goes round the filled slots only.
  step_ring(direction);
  for (steps = (steps - 1) % filled; steps > 0; --steps) step_ring(direction);
  return TRUE;
}

int yank_pop(int f, int n) {
  if (curbp->modes & MODE_VIEW) return rdonly();
  bool after_yank = (lastflag & CF_YANK) != 0;
  if (after_yank && !f)
    cycle_ring(TRUE, 1);
  else
    cycle_ring(f, n);
  if (after_yank) {
    int status = ldelete(yankflag ? yank_length : -yank_length, FALSE);
    if (status != TRUE) return status;
  }
  return yank(FALSE, 1);
}

int clear_ring(int f, int n) {
  for (int i = 0; i < KILL_RING_SIZE; ++i) next_kill();
  mlwrite("[Kill ring cleared]");
  return TRUE;
}
