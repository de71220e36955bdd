#include "files/cipher.h"

namespace {

// The fixed parameters shape the keystream: files written with one choice read back
// only with the same choice, so they never change.
constexpr uint32_t SEED = 0x2F5;             // accumulator and counter after a reset
constexpr uint32_t FOLD_MASK = 0x0FFFFFFF;   // the low bits kept by the fold
constexpr int FOLD_SHIFT = 28;               // the bits just above them ...
constexpr uint32_t FOLD_TOP = 0x7;           // ... three of which are folded in
constexpr uint32_t COUNTER_LIMIT = 1999;     // the counter starts again at 0 past this
constexpr int PRINTABLES = 95;

}  // namespace

void cipher_reset(CipherState& state) {
  state.accumulator = SEED;
  state.counter = SEED;
}

void cipher_apply(CipherState& state, char* text, long len) {
  for (long i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c > 0x7E) continue;
    uint32_t folded = (state.accumulator & FOLD_MASK) ^ ((state.accumulator >> FOLD_SHIFT) & FOLD_TOP);
    int k = static_cast<int>(folded % PRINTABLES);
    // out - 0x20 = k - (c - 0x20) (mod 95): the same k turns the output back into c.
    int out = ((k - (c - 0x20)) % PRINTABLES + PRINTABLES) % PRINTABLES + 0x20;
    if (++state.counter > COUNTER_LIMIT) state.counter = 0;
    // c XOR out is the same both ways, so deciphering walks the same states.
    state.accumulator = (static_cast<uint32_t>(c) ^ static_cast<uint32_t>(out)) + 2 * folded + state.counter;
    text[i] = static_cast<char>(out);
  }
}
