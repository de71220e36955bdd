#include "files/crypt.h"

#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/message.h"
#include "files/cipher.h"
#include "input/prompt.h"

namespace {

CipherState cipher;  // one pass over a file is one keystream

}  // namespace

void ecrypt(char* text, long len) {
  if (text == nullptr) {
    cipher_reset(cipher);
    return;
  }
  cipher_apply(cipher, text, len);
}

void store_key(Buffer* bp, const char* key) {
  copy_field(bp->crypt_key, key);
  ecrypt(nullptr, 0);
  ecrypt(bp->crypt_key, static_cast<long>(std::strlen(bp->crypt_key)));
}

void prepare_cipher(Buffer* bp) {
  cryptflag = TRUE;
  long len = static_cast<long>(std::strlen(bp->crypt_key));
  // The first pass deciphers the stored key; the second enciphers it back and leaves the
  // state where the file's first character starts.
  ecrypt(nullptr, 0);
  ecrypt(bp->crypt_key, len);
  ecrypt(nullptr, 0);
  ecrypt(bp->crypt_key, len);
}

int resetkey() {
  cryptflag = FALSE;
  if (!(curbp->modes & MODE_CRYPT)) return TRUE;
  if (curbp->crypt_key[0] == '\0') {
    int status = setekey(FALSE, 0);
    if (status != TRUE) return status;
  }
  prepare_cipher(curbp);
  return TRUE;
}

int setekey(int f, int n) {
  char key[NKEYLEN];
  int oldinp = disinp;
  disinp = FALSE;  // the key is not shown as it is typed
  int status = mlreply("Encryption String: ", key, NKEYLEN);
  disinp = oldinp;
  if (status == TRUE) {
    store_key(curbp, key);
    mlwrite(" ");
  }
  explicit_bzero(key, sizeof key);
  return status;
}

CipherState cipher_for(Buffer* bp) {
  CipherState saved = cipher;
  int saved_flag = cryptflag;
  prepare_cipher(bp);
  CipherState start = cipher;
  cipher = saved;
  cryptflag = saved_flag;
  return start;
}
