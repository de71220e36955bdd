// CRYPT mode: each buffer's key, and the cipher run over its files.
#pragma once
#include "files/cipher.h"

struct Buffer;

// With a text: enciphers or deciphers len bytes of it in place, carrying the cipher state
// on; without one (null): restarts the cipher.
void ecrypt(char* text, long len);

// Stores a key in a buffer as set-encryption-key does (enciphered, at most 127 bytes).
void store_key(Buffer* bp, const char* key);

// Starts the cipher for a file operation on a buffer that has a key: the state is the one
// that processing the key leaves, and cryptflag is set.
void prepare_cipher(Buffer* bp);

// Prepares the cipher for a file operation on the current buffer: TRUE, or the status of
// a refused key prompt, before the file is opened.
int resetkey();

int setekey(int f, int n);  // set-encryption-key

// The cipher's state at the start of a file of a buffer with a key, for a stream of its
// own (the crash journal) that must not disturb a file operation in progress.
CipherState cipher_for(Buffer* bp);
