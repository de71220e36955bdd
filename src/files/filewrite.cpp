// Writing the current buffer to a file, and saving over an existing file safely.
//
// A safe save never leaves the name without a complete file. The new text goes to a
// temporary file in the directory of the file itself, created exclusively, written,
// synced and given the old file's owner, group and permission bits; one rename then puts
// it in place, so the name holds the old text or the new at every moment.
// A rename gives the name a new inode, which is wrong in two cases, where the text is
// copied over the old inode instead:
//  - the file has other hard links: they must go on seeing the file's text;
//  - the temporary file cannot be given the old owner, group or bits (a file of another
//    user that we may write): a rename would take the file from its owner.
// The copy starts only once the temporary file holds the whole new text, so a full disk
// or any other write fault is met before the old file is touched; the temporary file is
// removed after the copy. A symbolic link is followed to the file it names and stays a
// link. Every temporary file of a failed save is removed, or named in the message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/globals.h"
#include "base/upcalls.h"
#include "display/message.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "files/fileio.h"
#include "platform/terminal.h"

namespace {

int rename_fault = 0;
unsigned random_state = 0;

// Numbers for temporary names; any sequence will do, since creation is exclusive.
unsigned next_random() {
  if (random_state == 0) random_state = (static_cast<unsigned>(std::time(nullptr)) ^ (static_cast<unsigned>(getpid()) << 16)) | 1u;
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  return random_state;
}

// In the form the file was read in: its line terminator, and no line end after the last
// line when it had none (a narrowed buffer's last visible line is not that one).
int write_lines(long* count) {
  bool last_unended = !curbp->final_line_end && curbp->narrow_bottom == nullptr;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    bool ended = lp->next != curbp->header || !last_unended;
    if (ffputline(lp->text(), lp->used, curbp->line_end, ended) != FIO_OK) return FIO_ERROR;
    ++*count;
  }
  return FIO_OK;
}

// "[Wrote 3 lines", to be closed by the caller.
std::string wrote(long count) { return "[Wrote " + std::to_string(count) + " line" + (count > 1 ? "s" : ""); }

int plain_write(const char* fn, const char* mode) {
  if (ffwopen(fn, mode) != FIO_OK) return FALSE;
  mlwrite("[Writing...]");
  long count = 0;
  int status = write_lines(&count);
  if (ffclose() != FIO_OK || status != FIO_OK) return FALSE;
  mlwrite("%s]", wrote(count).c_str());
  return TRUE;
}

// The temporary name: the path up to the first character of its file name, and a number.
int create_temp(const std::string& target, std::string* temp) {
  std::size_t slash = target.rfind('/');
  std::string prefix = target.substr(0, slash == std::string::npos ? 1 : slash + 2);
  for (int tries = 0; tries < 4096; ++tries) {
    *temp = prefix + std::to_string(next_random() & 0xFFFF);
    int status = ffwcreate(temp->c_str());
    if (status != FIO_NOFILE) return status;
  }
  mlwrite("Cannot open file for writing");
  return FIO_ERROR;
}

// A failed save: the temporary file goes, and the message of the failure stays.
int discard(const std::string& temp) {
  if (unlink(temp.c_str()) != 0) mlwrite("[Could not remove %s]", temp.c_str());
  return FALSE;
}

// Makes the rename itself durable.
void sync_directory(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int rename_over(const std::string& temp, const std::string& target, long count) {
  int failed = rename_fault != 0 ? (errno = rename_fault, rename_fault = 0, -1) : rename(temp.c_str(), target.c_str());
  if (failed != 0) {
    mlwrite("%s, saved as %s]", wrote(count).c_str(), temp.c_str());
    return FALSE;
  }
  sync_directory(target);
  mlwrite("%s]", wrote(count).c_str());
  return TRUE;
}

// Copies the finished temporary file over the old file's own inode.
int copy_over(const std::string& temp, const std::string& target, long count) {
  int in = open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0 || ffwopen(target.c_str(), "w") != FIO_OK) {
    if (in >= 0) close(in);
    return discard(temp);  // the old file has not been touched
  }
  static char block[64 * 1024];
  bool ok = true;
  for (;;) {
    ssize_t got = read(in, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!write_all(ffwfd(), block, got)) {
      ok = false;
      break;
    }
  }
  close(in);
  ok = ok && ffsync() == FIO_OK;
  ok = ffclose() == FIO_OK && ok;
  if (!ok) {
    // The old file is damaged now; the whole text is in the temporary file.
    mlwrite("Write I/O error, saved as %s", temp.c_str());
    return FALSE;
  }
  if (unlink(temp.c_str()) != 0) {
    mlwrite("%s, saved as %s]", wrote(count).c_str(), temp.c_str());
    return TRUE;
  }
  mlwrite("%s]", wrote(count).c_str());
  return TRUE;
}

int safe_write(const char* fn) {
  char resolved[PATH_MAX];
  std::string target = realpath(fn, resolved) != nullptr ? resolved : fn;
  struct stat old;
  if (stat(target.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return plain_write(fn, "w");

  std::string temp;
  if (create_temp(target, &temp) != FIO_OK) return FALSE;
  mlwrite("[Writing...]");
  long count = 0;
  int fd = ffwfd();
  bool ok = write_lines(&count) == FIO_OK && ffsync() == FIO_OK;
  bool same_owner = false;
  if (ok) {
    // Owner first: changing it may clear the set-id bits that the mode then restores.
    struct stat now;
    same_owner = (fchown(fd, old.st_uid, old.st_gid) == 0 ||
                  (fstat(fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid)) &&
                 fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ffclose() == FIO_OK && ok;
  if (!ok) return discard(temp);
  if (old.st_nlink > 1 || !same_owner) return copy_over(temp, target, count);
  return rename_over(temp, target, count);
}

}  // namespace

int writeout(const char* fn, const char* mode) {
  upcalls.run_hook(HOOK_WRITE);
  // Existence by stat, not by reading: a file we may write but not read is still replaced
  // safely.
  struct stat st;
  bool safe = ssave && mode[0] == 'w' && stat(fn, &st) == 0;
  int status = resetkey();
  if (status != TRUE) return status;
  term.op_keypad_off();
  status = safe ? safe_write(fn) : plain_write(fn, mode);
  term.op_keypad_on();
  return status;
}

void inject_rename_fault(int err) { rename_fault = err; }
