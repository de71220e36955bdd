#include "files/recover.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/globals.h"
#include "files/crypt.h"
#include "files/fileio.h"
#include "text/window.h"

namespace {

constexpr int MAX_NUMBER = 999;  // NAME.save.999 is the last name tried in one directory

// A name as text that is safe on a terminal: control bytes are shown as octal escapes.
std::string visible(const char* name) {
  std::string out;
  for (const char* p = name; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A buffer name as a file name: no "/", and no leading dots that would hide the file.
std::string file_name_of(const char* bname) {
  std::string name = bname;
  for (char& c : name)
    if (c == '/') c = '_';
  for (std::size_t i = 0; i < name.size() && name[i] == '.'; ++i) name[i] = '_';
  return name;
}

// The first choice of path, then the same name in the fallback directories.
std::vector<std::string> candidates(const Buffer* bp) {
  std::string first = bp->file_name[0] != '\0' ? std::string(bp->file_name) + ".save"
                                                : file_name_of(bp->name) + ".save";
  std::string name = base_name(first);
  std::vector<std::string> paths{first};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    paths.push_back(std::string(home) + "/" + name);
  const char* tmp = std::getenv("TMPDIR");
  paths.push_back(std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + name);
  return paths;
}

// In the buffer's line-end form, as a save would write it; holds_last: the chain's last
// line is the text's last, which has no line end when the file had none.
int write_chain(const Buffer* bp, Line* lp, const Line* stop, bool holds_last) {
  for (; lp != stop && lp != nullptr; lp = lp->next) {
    bool last = holds_last && (lp->next == stop || lp->next == nullptr);
    if (ffputline(lp->text(), lp->used, bp->line_end, !last || bp->final_line_end) != FIO_OK) return FIO_ERROR;
  }
  return FIO_OK;
}

// Every line, those hidden by narrowing too.
bool write_whole(Buffer* bp) {
  if (bp->modes & MODE_CRYPT) prepare_cipher(bp);
  bool ok = write_chain(bp, bp->narrow_top, nullptr, false) == FIO_OK &&
            write_chain(bp, bp->first(), bp->header, bp->narrow_bottom == nullptr) == FIO_OK &&
            write_chain(bp, bp->narrow_bottom, nullptr, true) == FIO_OK && ffsync() == FIO_OK;
  return ffclose() == FIO_OK && ok;
}

// Creates the first free name of base, base.1, base.2 ... and writes the buffer there.
// FIO_OK with the path, FIO_NOFILE when every name is taken, FIO_ERROR when the
// directory cannot be written.
int save_as(Buffer* bp, const std::string& base, std::string* path) {
  for (int number = 0; number <= MAX_NUMBER; ++number) {
    *path = number == 0 ? base : base + "." + std::to_string(number);
    int status = ffwcreate(path->c_str());
    if (status == FIO_NOFILE) continue;
    if (status != FIO_OK) return FIO_ERROR;
    if (write_whole(bp)) return FIO_OK;
    unlink(path->c_str());  // a part of the text is no recovery
    return FIO_ERROR;
  }
  return FIO_NOFILE;
}

void save_buffer(Buffer* bp) {
  if ((bp->modes & MODE_CRYPT) && bp->crypt_key[0] == '\0') {
    std::fprintf(stderr, "Not saved: buffer %s is in CRYPT mode without a key\n", visible(bp->name).c_str());
    return;
  }
  std::string path;
  for (const std::string& base : candidates(bp)) {
    if (save_as(bp, base, &path) == FIO_OK) {
      std::fprintf(stderr, "Saved buffer %s in %s\n", visible(bp->name).c_str(), visible(path.c_str()).c_str());
      return;
    }
  }
  std::fprintf(stderr, "Could not save buffer %s\n", visible(bp->name).c_str());
}

}  // namespace

void save_changed_buffers() {
  discmd = FALSE;  // the terminal may be gone: the file routines must not write to it
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next)
    if (!(bp->flags & BUF_INVISIBLE) && (bp->flags & BUF_CHANGED)) save_buffer(bp);
}
