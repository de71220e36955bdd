// Tags: each directory's "tags" file is opened once, indexed by first byte and kept
// open for the rest of the run; a jump finds its line with a plain exact scan.
#include "commands/tags.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "commands/restricted.h"
#include "commands/tagline.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "input/keyread.h"
#include "input/prompt.h"
#include "text/buffer.h"
#include "text/charset.h"
#include "text/linenum.h"
#include "text/memory.h"

namespace {

inline constexpr int NTAGWORD = 127;  // longest tag word

struct TagFile {
  TagFile* next;                 // newest first
  char directory[NFILEN + 1];    // ends with "/"
  FILE* file;
  char tagword[NTAGWORD + 1];    // the tag last looked up
  char return_file[NFILEN];      // where the last tag-word started; empty: nowhere to go back
  bool indexed;
  int sorted;                    // the file's "!_TAG_FILE_SORTED" value, 1 without one
  off_t index[TAG_SLOTS];        // the first line of each slot, -1 when none
  off_t resume;                  // where reading goes on
};

TagFile* tag_head = nullptr;
TagFile* curtag = nullptr;
int tagsame = FALSE;    // the last tag-word stayed in its file and set mark 0
int tagstatus = FALSE;  // result of the last tag-word

// One line of the tags file, however long, in a buffer that lives for the run.
char* line_buf = nullptr;
std::size_t line_cap = 0;

// Reads the next line without its line end; false at the end of the file or an error.
// *offset steps past the line.
bool read_line(FILE* fp, std::string_view& line, off_t* offset) {
  ssize_t got = getline(&line_buf, &line_cap, fp);
  if (got <= 0) return false;
  *offset += got;
  std::size_t len = static_cast<std::size_t>(got);
  if (line_buf[len - 1] == '\n') --len;
  line = std::string_view(line_buf, len);
  return true;
}

std::string directory_of(const char* fname) {
  const char* slash = std::strrchr(fname, '/');
  if (slash == nullptr) return "./";
  return std::string(fname, static_cast<std::size_t>(slash - fname + 1));
}

int newtags(const std::string& dir) {
  auto* tp = static_cast<TagFile*>(room(sizeof(TagFile)));
  if (tp == nullptr) {
    mlwrite("[OUT OF MEMORY]");
    return FALSE;
  }
  std::string path = dir + "tags";
  tp->file = dir.size() < NFILEN ? std::fopen(path.c_str(), "r") : nullptr;
  struct stat st;
  if (tp->file != nullptr && (fstat(fileno(tp->file), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(tp->file);
    tp->file = nullptr;
  }
  if (tp->file == nullptr) {
    release(tp);
    return FALSE;
  }
  copy_field(tp->directory, dir);
  copy_field(tp->return_file, curbp->file_name);
  tp->tagword[0] = '\0';
  tp->indexed = false;
  tp->sorted = 1;
  for (off_t& slot : tp->index) slot = -1;
  tp->resume = 0;
  tp->next = tag_head;
  tag_head = curtag = tp;
  return TRUE;
}

// The directory above `dir` (which ends with "/"), in the same relative or absolute form.
std::string parent_of(const std::string& dir) {
  if (dir == "./" || (dir.size() >= 3 && dir.compare(dir.size() - 3, 3, "../") == 0))
    return (dir == "./" ? "" : dir) + "../";
  std::size_t slash = dir.rfind('/', dir.size() - 2);
  return slash == std::string::npos ? "./" : dir.substr(0, slash + 1);
}

std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

std::string home_parent() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? real_path(std::string(home) + "/..") : "";
}

// Tags files are looked for nearest first: the file's directory and its parents, up to
// the root or to the home directory's parent, whichever comes first. Every record is
// looked at, so that each directory's file is opened and indexed once; the walk stops at
// the first directory that has one, so a known file costs no climb.
int lookup() {
  std::string dir = directory_of(curbp->file_name);
  std::string stop;
  for (std::size_t looked = 1;; ++looked) {
    for (TagFile* tp = tag_head; tp != nullptr; tp = tp->next)
      if (dir == tp->directory) {
        curtag = tp;
        return TRUE;
      }
    if (newtags(dir) == TRUE) return TRUE;
    std::string real = real_path(dir);
    if (looked == 1) stop = home_parent();
    if (real.empty() || real == "/" || real == stop || looked >= NFILEN / 2) return FALSE;
    dir = parent_of(dir);
  }
}

int fix_index(TagFile* tp) {
  if (tp->indexed) return TRUE;
  mlwrite("[Indexing 'tags' file, please wait...]");
  fseeko(tp->file, 0, SEEK_SET);
  off_t offset = 0;
  long lines = 0;
  std::string_view line;
  for (off_t at = offset; read_line(tp->file, line, &offset); at = offset) {
    if (aborted_at(lines)) return ABORT;
    int mark = sorted_mark(line);
    if (mark >= 0) tp->sorted = mark;
    int slot = line.empty() ? -1 : tag_slot(static_cast<unsigned char>(line[0]));
    if (slot >= 0 && tp->index[slot] < 0) tp->index[slot] = at;
  }
  tp->indexed = true;
  return TRUE;
}

// A file named relative to the tags file is found in the tags file's directory. A
// leading "./" (ctags -R ./) goes, so that the name is the one its buffer has.
std::string add_path(const TagFile* tp, std::string_view fname) {
  while (fname.size() > 2 && fname.substr(0, 2) == "./") fname.remove_prefix(2);
  if (std::strcmp(tp->directory, "./") == 0 || fname.substr(0, 1) == "/") return std::string(fname);
  return tp->directory + std::string(fname);
}

// A tags file above the current directory names files by another path than their
// buffers may have ("../src/x.c" for "x.c"): a buffer of the same file keeps its name,
// so that the jump goes to it rather than to a second copy.
std::string known_name(const std::string& fname) {
  struct stat want;
  if (stat(fname.c_str(), &want) != 0) return fname;
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) {
    if (fname == bp->file_name) return fname;
    struct stat st;
    if (bp->file_name[0] != '\0' && stat(bp->file_name, &st) == 0 && st.st_dev == want.st_dev && st.st_ino == want.st_ino)
      return bp->file_name;
  }
  return fname;
}

// The word around the point (empty when the point is not in a word).
void word_at_point(char* dest) {
  int len = 0;
  if (inword()) {
    const Line* lp = curwp->point_line;
    int start = curwp->point_offset;
    const char* text = lp->text();
    for (int before; start > 0 && inword_at(lp, before = prev_char(text, lp->length(), start));) start = before;
    for (int i = start, next; i < lp->length() && inword_at(lp, i); i = next) {
      next = next_char(text, lp->length(), i);
      if (len + next - i > NTAGWORD) break;  // whole characters only
      for (; i < next; ++i) dest[len++] = text[i];
    }
  }
  dest[len] = '\0';
}

// Reads on from tp->resume to the entry for the tag word, into `entry`: TRUE, FALSE when
// there is none, ABORT. A sorted file's search ends at the first line past the word;
// others are read to their end.
int find_entry(TagFile* tp, TagEntry& entry) {
  fseeko(tp->file, tp->resume, SEEK_SET);
  std::string_view word = tp->tagword;
  bool sorted = tp->sorted == 1;
  long lines = 0;
  std::string_view line;
  while (read_line(tp->file, line, &tp->resume)) {
    if (aborted_at(lines)) return ABORT;
    if (is_pseudo_tag(line)) continue;
    TagOrder order = sorted ? tag_order(word, line) : (is_tag_entry(word, line) ? TagOrder::Entry : TagOrder::Before);
    if (order == TagOrder::Before) continue;
    if (order == TagOrder::After) return FALSE;
    entry = parse_tag_line(line);
    return TRUE;
  }
  return FALSE;
}

std::string_view text_of(const Line* lp) { return std::string_view(lp->text(), static_cast<std::size_t>(lp->length())); }

// The line the address names in the current buffer: TRUE with *at set, FALSE when there
// is none, ABORT.
int find_address(const TagEntry& entry, Line** at) {
  if (entry.kind == TagAddress::LineNumber) {
    Line* lp = line_at(curbp, entry.line > INT_MAX ? INT_MAX : static_cast<int>(entry.line));
    if (lp == curbp->header) return FALSE;
    *at = lp;
    return TRUE;
  }
  long lines = 0;
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    if (aborted_at(lines)) return ABORT;
    if (match_in_line(entry, text_of(lp)) != std::string_view::npos) {
      *at = lp;
      return TRUE;
    }
  }
  return FALSE;
}

// The address alone decides the line: a name that is not in its text (an operator
// written without blanks, a generated name) still lands there, on the first non-blank.
int locate(const TagEntry& entry, std::string_view word) {
  Line* lp = nullptr;
  int status = find_address(entry, &lp);
  if (status != TRUE) return status;
  std::string_view text = text_of(lp);
  std::size_t pos = text.find(word);
  if (pos == std::string_view::npos) pos = std::min(text.find_first_not_of(" \t"), text.size());
  point_to(lp, static_cast<int>(pos));
  return TRUE;
}

// Searches the tags file onward from tp->resume and jumps to the entry found.
int tagger(const char* message, bool repeat) {
  TagFile* tp = curtag;
  mlwrite("[Tagging '%s'...]", tp->tagword);
  TagEntry entry;
  int status = find_entry(tp, entry);
  if (status != TRUE) {
    if (status == FALSE) mlwrite(message, tp->tagword);
    return status;
  }

  std::string fname = known_name(add_path(tp, entry.file));
  if (fname.size() >= NFILEN || entry.kind == TagAddress::Invalid) {
    mlwrite("[Failed to tag '%s']", tp->tagword);
    return FALSE;
  }
  Buffer* startbp = curbp;
  bool same = fname == curbp->file_name;
  // A repeat leaves the way back as the first jump made it.
  if (!repeat) tagsame = same ? TRUE : FALSE;
  if (!same && (status = getfile(fname.c_str(), TRUE)) != TRUE) return status;
  if (same && !repeat) setmark(TRUE, 0);

  status = locate(entry, tp->tagword);
  if (status == TRUE) return TRUE;
  // The point has not moved; a jump into another file goes back to the buffer it left.
  if (curbp != startbp) swbuffer(startbp);
  if (status == FALSE) mlwrite("[Failed to tag '%s']", tp->tagword);
  return status;
}

}  // namespace

int tagword(int f, int n) {
  if (restflag) return resterr();
  tagstatus = FALSE;
  if (lookup() != TRUE) {
    mlwrite("[Sorry, can't find any 'tags']");
    return FALSE;
  }
  TagFile* tp = curtag;
  word_at_point(tp->tagword);
  if (tp->tagword[0] == '\0' && mlreply("Word to tag: ", tp->tagword, NTAGWORD + 1) != TRUE) return FALSE;
  int status = fix_index(tp);
  if (status != TRUE) return status;

  // An unsorted or case-folded file is read whole, a sorted one from the word's slot.
  bool indexed = tp->sorted == 1;
  int slot = tag_slot(static_cast<unsigned char>(tp->tagword[0]));
  if (tp->tagword[0] == '\0' || (indexed && (slot < 0 || tp->index[slot] < 0))) {
    mlwrite("[No tag entry for '%s' found]", tp->tagword);
    return FALSE;
  }
  tp->resume = indexed ? tp->index[slot] : 0;
  copy_field(tp->return_file, curbp->file_name);
  tagstatus = tagger("[No tag entry for '%s' found]", false);
  return tagstatus;
}

int retagword(int f, int n) {
  if (restflag) return resterr();
  if (curtag == nullptr || curtag->return_file[0] == '\0' || tagstatus != TRUE) return FALSE;
  return tagger("[No additional tag entry for '%s' found]", true);
}

int backtagword(int f, int n) {
  if (restflag) return resterr();
  if (curtag == nullptr || curtag->return_file[0] == '\0') return TRUE;
  // After a re-tag-word into another file the way back starts in the return file.
  if (std::strcmp(curbp->file_name, curtag->return_file) != 0) {
    int status = getfile(curtag->return_file, TRUE);
    if (status != TRUE) return status;
  }
  if (tagsame) swapmark(TRUE, 0);
  curtag->return_file[0] = '\0';
  return TRUE;
}

void tags_free() {
  while (tag_head != nullptr) {
    TagFile* next = tag_head->next;
    std::fclose(tag_head->file);
    release(tag_head);
    tag_head = next;
  }
  curtag = nullptr;
  tagsame = tagstatus = FALSE;
  std::free(line_buf);
  line_buf = nullptr;
  line_cap = 0;
}
