#include "text/killring.h"

#include "core/status.h"
#include "display/message.h"
#include "text/memory.h"

KillChunk* kbufh[KILL_RING_SIZE];
KillChunk* kbufp[KILL_RING_SIZE];
int kskip[KILL_RING_SIZE];
int kused[KILL_RING_SIZE] = {KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK,
                             KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK,
                             KILL_CHUNK, KILL_CHUNK, KILL_CHUNK, KILL_CHUNK};
int kill_index = 0;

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

void kill_ring_reset() {
  for (kill_index = 0; kill_index < KILL_RING_SIZE; ++kill_index) kdelete();
  kill_index = 0;
}
