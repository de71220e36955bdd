// The kill ring's storage: 16 slots, each a chain of fixed-size chunks that can grow at
// either end, so that backward deletions keep the killed text in reading order.
#pragma once

inline constexpr int KILL_RING_SIZE = 16;
inline constexpr int KILL_CHUNK = 250;  // characters per chunk

struct KillChunk {
  KillChunk* next;
  char text[KILL_CHUNK];
};

extern KillChunk* kbufh[KILL_RING_SIZE];  // first chunk of each slot, null when empty
extern KillChunk* kbufp[KILL_RING_SIZE];  // last chunk
extern int kskip[KILL_RING_SIZE];         // free positions at the front of the first chunk
extern int kused[KILL_RING_SIZE];         // characters used in the last chunk
extern int kill_index;                    // the current slot
extern long yank_length;                  // characters the last yank inserted in its last copy

void kdelete();                 // empties the current slot
void next_kill();               // moves to the next slot and empties it
int kinsert(int back, int c);   // back 0: append; 1: put in front. "%%Out of memory" on failure
void kill_ring_reset();         // every slot empty, slot 0 current
// The kill protocol: a kill right after another kill adds to the same entry, any other
// starts a fresh one. Called by every killing command before its first kinsert.
void begin_kill();

// Commands.
int yank(int f, int n);        // yank
int cycle_ring(int f, int n);  // cycle-ring
int yank_pop(int f, int n);    // yank-pop
int clear_ring(int f, int n);  // delete-kill-ring

// Calls fn(c) for each character of a slot's text in order (a line break is CR).
template <typename Fn>
void for_each_killed(int slot, Fn&& fn) {
  for (KillChunk* kp = kbufh[slot]; kp != nullptr; kp = kp->next) {
    int from = kp == kbufh[slot] ? kskip[slot] : 0;
    int to = kp->next == nullptr ? kused[slot] : KILL_CHUNK;
    for (int i = from; i < to; ++i) fn(static_cast<unsigned char>(kp->text[i]));
  }
}
