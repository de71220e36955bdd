#include "files/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "base/bounded.h"
#include "base/globals.h"
#include "commands/buffercmds.h"
#include "display/message.h"
#include "files/crypt.h"
#include "files/filecmds.h"
#include "files/fileio.h"
#include "files/journal_format.h"
#include "platform/keyinput.h"
#include "platform/syncer.h"
#include "text/buffer.h"
#include "text/linenum.h"
#include "text/edits.h"
#include "text/window.h"

namespace {

constexpr std::size_t WHOLE_TEXT_START = 1 << 20;  // a smaller text starts its journal whole
constexpr std::size_t WRITE_AHEAD = 1 << 20;       // pending bytes written before a flush is due
constexpr int64_t OUTGROWN_SLACK = 4096;           // records beyond the text's size before a snapshot
constexpr int IDLE_FLUSH_MS = 1000;              // a wait this long without a key flushes
constexpr double BUSY_FLUSH = 2.0;                 // seconds since the oldest change not flushed

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Journal {
  std::string path;
  int fd = -1;  // open once the file exists
  JournalEncoder encoder;
  JournalHeader header;
  std::string pending;       // encoded, not yet written
  std::size_t plain = 0;     // leading bytes of pending that stay plain (the header)
  bool unsynced = false;     // written since the last sync, or pending
  bool whole_first = false;  // the text went in whole at the start
  bool failed = false;       // cannot be written: given up
  bool enciphered = false;
  CipherState cipher{};
  int64_t text_bytes = 0;    // the text's size, each line end counted
  int64_t record_bytes = 0;  // records since the start or the last snapshot
  double oldest_change = 0;  // of those not flushed
  Line* counted_top = nullptr;  // the narrowed-away lines above, counted once
  int32_t lines_above = 0;
};

bool installed = false;
std::unordered_map<Buffer*, Journal> journals;
// Journals of a crashed editor whose text went into a new buffer: each goes once that
// buffer is saved, or given up with the user's consent.
std::unordered_map<Buffer*, std::string> recovered_into;

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string absolute(const char* name) {
  if (char* real = realpath(name, nullptr)) {
    std::string path = real;
    std::free(real);
    return path;
  }
  if (name[0] == '/') return name;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + name : std::string(name);
}

// The start of every journal name for a file: its path's hash, then a readable part.
std::string name_prefix(const std::string& abs) {
  std::string base = abs.substr(abs.rfind('/') + 1).substr(0, 64);
  for (char& c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
  return hex(hash_bytes(hash_start, abs.data(), static_cast<long>(abs.size()))) + "-" + base + ".";
}

// A directory of ours alone: ours, a real directory (not a link), closed to others.
bool private_dir(const std::string& path, std::string* why) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    *why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    *why = path + " is not a directory of this user";
    return false;
  }
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
    *why = path + " is open to others";
    return false;
  }
  return true;
}

// mkdir -p, the last part (and any part made) 0700.
bool make_dirs(const std::string& path, std::string* why) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) return private_dir(path, why);
  }
}

std::vector<std::string> directory_choices() {
  std::vector<std::string> dirs;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state != nullptr && state[0] == '/')
    dirs.push_back(std::string(state) + "/quill");
  else if (home != nullptr && home[0] == '/')
    dirs.push_back(std::string(home) + "/.local/state/quill");
  const char* tmp = std::getenv("TMPDIR");
  std::string user = "/quill-journals-" + std::to_string(geteuid());
  if (tmp != nullptr && tmp[0] == '/') dirs.push_back(tmp + user);
  dirs.push_back("/tmp" + user);
  return dirs;
}

int32_t line_of(Buffer* bp, Journal& j, Line* lp) {
  if (bp->narrow_top != j.counted_top) {
    j.counted_top = bp->narrow_top;
    j.lines_above = 0;
    for (Line* above = bp->narrow_top; above != nullptr; above = above->next) ++j.lines_above;
  }
  return line_number(bp, lp) + j.lines_above;
}

template <typename Fn>
void for_whole_text(Buffer* bp, Fn&& fn) {
  for (Line* lp = bp->narrow_top; lp != nullptr; lp = lp->next) fn(lp);
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) fn(lp);
  for (Line* lp = bp->narrow_bottom; lp != nullptr; lp = lp->next) fn(lp);
}

void put_snapshot(Buffer* bp, Journal& j) {
  j.encoder.begin_lines(j.pending, JOP_SNAPSHOT, 0);
  j.text_bytes = 0;
  for_whole_text(bp, [&](Line* lp) {
    j.encoder.add_line(j.pending, lp->text(), lp->used);
    j.text_bytes += lp->used + 1;
  });
  j.encoder.end_lines(j.pending);
  j.record_bytes = 0;
}

// A fresh start: the header, then the text when it is small (or must be whole).
void begin(Buffer* bp, Journal& j, bool whole) {
  j.pending.clear();
  j.encoder = JournalEncoder();
  j.encoder.header(j.pending, j.header);
  j.plain = j.pending.size();
  j.enciphered = j.header.enciphered;
  if (j.enciphered) j.cipher = cipher_for(bp);
  // The file's size stands for the text's: the first key in a large file walks no lines.
  const FileIdentity& file = j.header.identity;
  j.whole_first = whole || !file.known || file.size <= static_cast<int64_t>(WHOLE_TEXT_START);
  if (j.whole_first)
    put_snapshot(bp, j);
  else
    j.text_bytes = file.size;
  j.unsynced = true;
}

bool journaled(const Buffer* bp) {
  if (bp->flags & BUF_INVISIBLE) return false;
  if (bp->file_name[0] == '\0') return false;
  return !(bp->modes & MODE_CRYPT) || bp->crypt_key[0] != '\0';  // never plain text of a CRYPT buffer
}

void drop(Buffer* bp);

// Says once why no journal can be kept.
bool have_directory() {
  static bool told = false;
  std::string why;
  if (!journal_directory(&why).empty()) return true;
  if (!told) mlwrite("[No crash journal: %s]", why.c_str());
  told = true;
  return false;
}

// The buffer's journal, started at its first change; null when it keeps none. *fresh
// tells that the start took in the text as it is now.
Journal* journal_of(Buffer* bp, bool* fresh = nullptr) {
  if (fresh != nullptr) *fresh = false;
  auto it = journals.find(bp);
  bool enciphered = (bp->modes & MODE_CRYPT) != 0;
  // A buffer put in CRYPT mode starts again whole, and its plain journal goes.
  bool restart = it != journals.end() && it->second.header.enciphered != enciphered;
  if (restart) drop(bp);
  if (it != journals.end() && !restart) return it->second.failed ? nullptr : &it->second;
  if (!journaled(bp) || !have_directory()) return nullptr;
  Journal& j = journals[bp];
  j.header.pid = getpid();
  j.header.started = static_cast<int64_t>(std::time(nullptr));
  j.header.enciphered = enciphered;
  j.header.file_name = absolute(bp->file_name);
  j.header.identity = bp->disk_identity.known ? bp->disk_identity : identify_file(bp->file_name);
  // Records alone replay onto the file's text: a buffer not read from the file, or renamed
  // since, starts whole.
  begin(bp, j, restart || !bp->disk_identity.known);
  if (fresh != nullptr) *fresh = j.whole_first;
  return &j;
}

void changed(Journal& j, std::size_t before, int64_t text_delta) {
  j.record_bytes += static_cast<int64_t>(j.pending.size() - before);
  j.text_bytes += text_delta;
  if (!j.unsynced) j.oldest_change = now_seconds();  // once a flush, not once a change
  j.unsynced = true;
}

void say_failure(Journal& j, const char* what) {
  if (j.failed) return;
  j.failed = true;
  j.pending.clear();
  mlwrite("[Cannot write the journal: %s]", what);
}

int create_exclusive(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The first free name of this editor for the file; -1 when none can be made.
int create_journal(Journal& j) {
  std::string base = journal_directory() + "/" + name_prefix(j.header.file_name) + std::to_string(j.header.pid);
  for (int n = 0; n < 100; ++n) {
    j.path = base;
    if (n > 0) j.path.append("-").append(std::to_string(n));
    j.path.append(".jnl");
    int fd = create_exclusive(j.path);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool write_pending(Journal& j) {
  if (j.enciphered)
    cipher_apply(j.cipher, j.pending.data() + j.plain, static_cast<long>(j.pending.size() - j.plain));
  bool ok = write_all(j.fd, j.pending.data(), static_cast<long>(j.pending.size()));
  j.pending.clear();
  j.plain = 0;
  return ok;
}

// On the way out of a fatal signal no thread is asked (nor made): the sync happens here.
bool sync_here = false;

bool sync_file(int fd, const std::string& from = "", const std::string& to = "") {
  if (!sync_here) {
    sync_in_background(fd, from, to);
    return true;
  }
  return fdatasync(fd) == 0 && (to.empty() || rename(from.c_str(), to.c_str()) == 0);
}

// The records outgrew the text: one snapshot in a new file takes the old one's place.
bool rewrite_whole(Buffer* bp, Journal& j) {
  begin(bp, j, true);
  j.encoder.flush(j.pending, static_cast<int64_t>(std::time(nullptr)));
  std::string fresh = j.path + ".new";
  int fd = create_exclusive(fresh);
  if (fd < 0 && errno == EEXIST) {
    wait_for_syncs();  // the snapshot before this one may still be on its way into place
    fd = create_exclusive(fresh);
  }
  // Still there: a crash's leftover.
  if (fd < 0 && errno == EEXIST && unlink(fresh.c_str()) == 0) fd = create_exclusive(fresh);
  if (fd < 0) return false;
  int old = j.fd;
  j.fd = fd;
  close(old);
  return write_pending(j) && sync_file(fd, fresh, j.path);  // in place once its data is on the disk
}

bool flush_one(Buffer* bp, Journal& j) {
  if (j.fd >= 0 && j.record_bytes > j.text_bytes + OUTGROWN_SLACK) return rewrite_whole(bp, j);
  if (j.fd < 0 && (j.fd = create_journal(j)) < 0) return false;
  j.encoder.flush(j.pending, static_cast<int64_t>(std::time(nullptr)));
  return write_pending(j) && sync_file(j.fd);
}

void flush_if_needed(Buffer* bp, Journal& j) {
  if (int err = take_sync_error(); err != 0) {
    say_failure(j, std::strerror(err));
    return;
  }
  if (j.failed || !j.unsynced) return;
  if (!flush_one(bp, j)) {
    say_failure(j, std::strerror(errno));
    return;
  }
  j.unsynced = false;
}

// A long command (a replacement through a large file) keeps little in memory: what it
// piles up goes to the file ahead of the flush, which then only syncs it.
void write_ahead(Journal& j) {
  if (j.pending.size() < WRITE_AHEAD) return;
  if ((j.fd < 0 && (j.fd = create_journal(j)) < 0) || !write_pending(j)) say_failure(j, std::strerror(errno));
}

void drop(Buffer* bp) {
  if (auto old = recovered_into.find(bp); old != recovered_into.end()) {
    unlink(old->second.c_str());
    recovered_into.erase(old);
  }
  auto it = journals.find(bp);
  if (it == journals.end()) return;
  if (it->second.fd >= 0) {
    wait_for_syncs();  // a rename still to come would bring the file back
    close(it->second.fd);
    unlink(it->second.path.c_str());
    unlink((it->second.path + ".new").c_str());
  }
  journals.erase(it);
}

// The records. A change of bytes is told before it is made, so a journal started for it
// took in the text without it; lines added and a whole new text are told after, when a
// start took them in already and their record is skipped.
void put_record(Journal& j, std::size_t before, int64_t delta) {
  changed(j, before, delta);
  write_ahead(j);
}

std::string scratch;  // repeated bytes, made once for their record

void bytes_record(Buffer* bp, JournalOp op, const TextChange& c, int64_t delta) {
  Journal* j = journal_of(bp);
  if (j == nullptr) return;
  std::size_t before = j->pending.size();
  j->encoder.bytes(j->pending, op, line_of(bp, *j, c.lp), c.offset, added_bytes(c, scratch), c.added);
  put_record(*j, before, delta);
}

void counted(Buffer* bp, JournalOp op, Line* lp, int32_t offset, int32_t n, int64_t delta) {
  Journal* j = journal_of(bp);
  if (j == nullptr) return;
  std::size_t before = j->pending.size();
  j->encoder.count(j->pending, op, line_of(bp, *j, lp), offset, n);
  put_record(*j, before, delta);
}

// A new last line: its bytes and line end. Kept out of the typed key's way, whose
// insertion would otherwise save and restore its registers too.
[[gnu::noinline]] void line_record(Buffer* bp, const TextChange& c) {
  Journal* j = journal_of(bp);
  if (j == nullptr) return;
  std::size_t before = j->pending.size();
  j->encoder.begin_lines(j->pending, JOP_LINES, line_of(bp, *j, c.lp));
  j->encoder.add_line(j->pending, added_bytes(c, scratch), c.added);
  j->encoder.end_lines(j->pending);
  put_record(*j, before, c.added + 1);
}

void on_lines_added(Buffer* bp, Line* first, int64_t chars) {
  bool fresh;
  Journal* j = journal_of(bp, &fresh);
  if (j == nullptr || fresh) return;
  std::size_t before = j->pending.size();
  j->encoder.begin_lines(j->pending, JOP_LINES, line_of(bp, *j, first));
  for (int64_t left = chars; left > 0 && first != bp->header; first = first->next) {
    j->encoder.add_line(j->pending, first->text(), first->used);
    left -= first->used + 1;
  }
  j->encoder.end_lines(j->pending);
  put_record(*j, before, chars);
}

void on_replaced(Buffer* bp) {
  bool fresh;
  Journal* j = journal_of(bp, &fresh);
  if (j == nullptr || fresh) return;
  std::size_t before = j->pending.size();
  put_snapshot(bp, *j);
  changed(*j, before, 0);
  j->record_bytes = j->text_bytes + OUTGROWN_SLACK + 1;  // the next flush starts the file afresh
}

void inserting(Buffer* bp, const TextChange& c) {
  if (c.added_break)
    line_record(bp, c);
  else
    bytes_record(bp, JOP_INSERT, c, c.added);
}
void overwriting(Buffer* bp, const TextChange& c) { bytes_record(bp, JOP_OVERWRITE, c, 0); }
void deleting(Buffer* bp, const TextChange& c) { counted(bp, JOP_DELETE, c.lp, c.offset, c.removed, -c.removed); }
void breaking(Buffer* bp, const TextChange& c) { counted(bp, JOP_BREAK, c.lp, c.offset, 0, 1); }
void joining(Buffer* bp, const TextChange& c) { counted(bp, JOP_JOIN, c.lp, 0, 0, -1); }
void removing(Buffer* bp, const TextChange& c) { counted(bp, JOP_REMOVE, c.lp, 0, 0, -1); }
void lines_added(Buffer* bp, const TextChange& c) { on_lines_added(bp, c.lp, c.chars); }
void replaced(Buffer* bp, const TextChange&) { on_replaced(bp); }
void unchanged(Buffer* bp, const TextChange&) { drop(bp); }

// By kind of change. Lines appended while a buffer is built are told again as lines added
// or a new text; lines leaving a ring leave no record.
using Record = void (*)(Buffer* bp, const TextChange& c);
constexpr Record records[] = {
    inserting, overwriting, deleting, breaking, joining, removing, nullptr,  // appending
    lines_added, replaced, nullptr, nullptr, unchanged,                     // relinked, cleared
    nullptr, nullptr,                                                      // unlinking, line_moved
};
static_assert(std::size(records) == static_cast<std::size_t>(Edit::line_moved) + 1);

void on_text(Buffer* bp, const TextChange& c) {
  if (Record record = records[static_cast<std::size_t>(c.kind)]) record(bp, c);
}

// Flushes after a second without keys (the wait for one times out), or two seconds after
// the oldest change not flushed.
int ms_until_flush() {
  double oldest = -1;
  for (auto& [bp, j] : journals)
    if (!j.failed && j.unsynced && (oldest < 0 || j.oldest_change < oldest)) oldest = j.oldest_change;
  if (oldest < 0) return -1;
  double left = oldest + BUSY_FLUSH - now_seconds();
  return left <= 0 ? 0 : std::min(IDLE_FLUSH_MS, static_cast<int>(left * 1000) + 1);
}

// "2027-01-04 01:20"
std::string local_time(time_t when) {
  char text[32];
  struct tm parts {};
  localtime_r(&when, &parts);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

// A journal of this process that it does not hold is from an earlier life of its number.
bool process_alive(int64_t pid) {
  return pid > 0 && pid != getpid() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool held_here(const std::string& path) {
  for (const auto& [bp, j] : journals)
    if (j.path == path) return true;
  return false;
}

struct Found {
  std::string path;
  JournalHeader header;
  time_t written = 0;
};

// The bytes of a journal that is a regular file of ours; false otherwise (a FIFO, a
// link, another user's file are never opened for reading, or not read from).
bool read_journal_file(const std::string& path, std::string* bytes) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
  bytes->clear();
  char block[65536];
  for (ssize_t n; ok && (n = read(fd, block, sizeof block)) != 0;) {
    if (n < 0) {
      ok = errno == EINTR;
      continue;
    }
    bytes->append(block, static_cast<std::size_t>(n));
  }
  close(fd);
  return ok;
}

// Journals of other editors for the file, their headers read; the newest first.
std::vector<Found> journals_for(const std::string& abs) {
  std::vector<Found> found;
  std::string dir = journal_directory();
  if (dir.empty()) return found;
  std::string prefix = name_prefix(abs);
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return found;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".jnl")
      continue;
    Found f;
    f.path = dir + "/" + name;
    if (held_here(f.path)) continue;
    struct stat st {};
    if (lstat(f.path.c_str(), &st) != 0) continue;
    f.written = st.st_mtime;
    std::string bytes;
    std::size_t body = 0;
    bool readable = S_ISREG(st.st_mode) && read_journal_file(f.path, &bytes);
    if (readable && read_journal_header(bytes, &f.header, &body) == JOURNAL_OK) {
      if (f.header.file_name != abs) continue;
    } else {
      f.header = JournalHeader{};  // refused later with its reason
    }
    found.push_back(f);
  }
  closedir(d);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.written > b.written; });
  return found;
}

// The journal that recovery would take: the newest whose editor is gone.
const Found* dead_journal(const std::vector<Found>& found) {
  for (const Found& f : found)
    if (!process_alive(f.header.pid)) return &f;
  return nullptr;
}

// The buffer's whole text becomes lines; the point goes to its first line.
void fill_buffer(Buffer* bp, const JournalLines& lines) {
  for (const std::string& text : lines) addline(bp, text.data(), static_cast<int>(text.size()));
  bp->flags |= BUF_CHANGED;
  for_each_window([&](Window* wp) {
    if (wp->buffer != bp) return;
    wp->point_line = wp->top_line = bp->first();
    wp->point_offset = 0;
    wp->update_flags |= WIN_HARD | WIN_MODE;
  });
}

// A new buffer for a journal's text when the file is not the one it began from. It takes
// the file's line-end form, CRYPT mode and key, so that writing it back changes neither
// the file's form nor puts enciphered text on the disk in plain.
bool recover_aside(const JournalLines& lines) {
  char name[NBUFN];
  copy_field(name, curbp->name);
  unqname(name);
  Buffer* bp = bfind(name, TRUE, 0);
  if (bp == nullptr) return false;
  bp->active = true;
  copy_field(bp->line_end, curbp->line_end);
  bp->final_line_end = curbp->final_line_end;
  bp->modes = (bp->modes & ~MODE_CRYPT) | (curbp->modes & MODE_CRYPT);
  std::memcpy(bp->crypt_key, curbp->crypt_key, sizeof bp->crypt_key);
  if (swbuffer(bp) != TRUE) return false;
  fill_buffer(bp, lines);
  return true;
}

JournalStatus decode(const Found& f, std::string& bytes, std::size_t* body) {
  if (!read_journal_file(f.path, &bytes)) return JOURNAL_NOT_ONE;
  JournalHeader header;
  JournalStatus status = read_journal_header(bytes, &header, body);
  if (status == JOURNAL_OK && header.enciphered) {
    CipherState cipher = cipher_for(curbp);
    cipher_apply(cipher, bytes.data() + *body, static_cast<long>(bytes.size() - *body));
  }
  return status;
}

}  // namespace

namespace {

std::string chosen_dir;
std::string dir_problem;
bool dir_tried = false;

}  // namespace

std::string journal_directory(std::string* why) {
  if (!dir_tried) {
    dir_tried = true;
    for (const std::string& dir : directory_choices()) {
      if (make_dirs(dir, &dir_problem)) {
        chosen_dir = dir;
        break;
      }
    }
  }
  if (why != nullptr) *why = dir_problem;
  return chosen_dir;
}

void use_crash_journal() {
  installed = true;
  dir_tried = false;  // the environment may name another place now
  chosen_dir.clear();
  listen_to_text(on_text);
  idle_work = IdleWork{ms_until_flush, flush_journals};
}

void stop_crash_journal() {
  remove_journals();
  recovered_into.clear();  // kept on disk: this editor's end does not save their text
  installed = false;
  stop_listening_to_text(on_text);
  idle_work = IdleWork{};
}

void flush_journals() {
  for (auto& [bp, j] : journals) flush_if_needed(bp, j);
}

void flush_journals_here() {
  sync_here = true;
  flush_journals();
  sync_here = false;
}

void remove_journals() {
  while (!journals.empty()) drop(journals.begin()->first);
}

void journal_note_read(Buffer* bp) {
  if (!installed || bp->file_name[0] == '\0') return;
  std::vector<Found> found = journals_for(absolute(bp->file_name));
  for (const Found& f : found) {
    if (process_alive(f.header.pid)) {
      mlwrite("[%s is being edited by process %d]", bp->file_name, static_cast<int>(f.header.pid));
      return;
    }
  }
  if (!found.empty()) mlwrite("[Unsaved changes of %s found: M-X recover-file]", local_time(found[0].written).c_str());
}

int recover_file(int f, int n) {
  if (curbp->file_name[0] == '\0') {
    mlwrite("[No file name]");
    return FALSE;
  }
  std::string abs = absolute(curbp->file_name);
  std::vector<Found> found = journals_for(abs);
  const Found* chosen = dead_journal(found);
  if (chosen == nullptr) {
    mlwrite(found.empty() ? "[No unsaved changes found]" : "[The file is being edited by another process]");
    return FALSE;
  }
  // Outside CRYPT mode the buffer holds the file's enciphered bytes, and the recovered
  // text would go to the disk in plain text.
  if (chosen->header.enciphered && (!(curbp->modes & MODE_CRYPT) || curbp->crypt_key[0] == '\0')) {
    mlwrite("[The journal is enciphered: read the file in CRYPT mode with its key]");
    return FALSE;
  }
  std::string bytes;
  std::size_t body = 0;
  JournalStatus status = decode(*chosen, bytes, &body);
  bool whole = status == JOURNAL_OK && journal_starts_whole(bytes, body);
  bool same = same_file_state(chosen->header.identity, identify_file(curbp->file_name)) &&
              !(curbp->flags & (BUF_CHANGED | BUF_NARROWED | BUF_TRUNCATED));
  JournalLines lines;
  if (same && !whole) for_whole_text(curbp, [&](Line* lp) { lines.emplace_back(lp->text(), static_cast<std::size_t>(lp->length())); });
  int64_t flushed = 0;
  if (status == JOURNAL_OK) status = replay_journal(bytes, body, lines, &flushed);
  if (status != JOURNAL_OK) {
    mlwrite("[Journal is %s: kept, not recovered]", journal_status_text(status));
    return FALSE;
  }
  if (!same && !whole) {
    mlwrite("[The file changed since its journal began: not recovered]");
    return FALSE;
  }
  std::string when = local_time(static_cast<time_t>(flushed));
  if (!same) {
    // The new buffer has no file and so no journal: the old one stays until it is saved.
    if (!recover_aside(lines)) return FALSE;
    recovered_into[curbp] = chosen->path;
    mlwrite("[The file changed: the changes of %s are in this new buffer]", when.c_str());
    return TRUE;
  }
  if (curbp->modes & MODE_VIEW) return rdonly();  // the journal stays for a recovery outside VIEW mode
  std::string old = chosen->path;
  bempty(curbp);
  fill_buffer(curbp, lines);
  report_change(curbp, {.kind = Edit::replaced});
  flush_journals();  // the recovered text is safe in this editor's journal before the old one goes
  unlink(old.c_str());
  mlwrite("[Recovered the changes of %s]", when.c_str());
  return TRUE;
}
