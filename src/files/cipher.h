// The file cipher: a self-inverse stream cipher over the 95 printable ASCII characters.
// Every other byte passes unchanged and leaves the state alone, so an enciphered file
// keeps its line structure and stays printable text. It holds no editor state.
//
// It obscures text from a casual reader and nothing more: the keystream is short-lived
// arithmetic that a determined attacker can undo. It is no protection of secrets.
#pragma once
#include <cstdint>

struct CipherState {
  uint32_t accumulator;
  uint32_t counter;
};

// The state every file operation starts from.
void cipher_reset(CipherState& state);

// Enciphers or deciphers len bytes in place; the state carries on to the next call, so
// the calls of one pass over a file make one keystream.
void cipher_apply(CipherState& state, char* text, long len);
