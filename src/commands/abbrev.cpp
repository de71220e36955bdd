// Abbreviations: the sorted list, expansion while typing, and the commands.
#include "commands/abbrev.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/bounded.h"
#include "base/convert.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "display/message.h"
#include "input/complete.h"
#include "input/keyread.h"
#include "input/prompt.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/charset.h"
#include "text/memory.h"
#include "text/undo.h"
#include "windows/wincmds.h"

namespace {

// One heap block: this head followed by the value and its NUL.
struct Abbrev {
  Abbrev* next;
  char name[NABNAME + 1];

  char* value() { return reinterpret_cast<char*>(this + 1); }
};

Abbrev* ab_head = nullptr;
// The last entry: names loaded in order (define-abbrevs of an insert-abbrevs dump) are
// appended without a walk of the whole list.
Abbrev* ab_tail = nullptr;

char ab_word[NABWORD + 1];  // the word characters typed since the last expansion attempt
int ab_len = 0;

// Names are ordered byte by byte as unsigned values, which is how strcmp compares.
int compare_names(const char* a, const char* b) { return std::strcmp(a, b); }

// Unlinks and releases the entry named `name`; false when there is none.
bool remove_entry(const char* name) {
  Abbrev* prev = nullptr;
  for (Abbrev* ap = ab_head; ap != nullptr; prev = ap, ap = ap->next) {
    int cmp = compare_names(ap->name, name);
    if (cmp > 0) return false;
    if (cmp < 0) continue;
    (prev != nullptr ? prev->next : ab_head) = ap->next;
    if (ap == ab_tail) ab_tail = prev;
    release(ap);
    return true;
  }
  return false;
}

void link_sorted(Abbrev* fresh) {
  if (ab_tail == nullptr || compare_names(ab_tail->name, fresh->name) < 0) {
    fresh->next = nullptr;
    (ab_tail != nullptr ? ab_tail->next : ab_head) = fresh;
    ab_tail = fresh;
    return;
  }
  Abbrev** link = &ab_head;
  while (compare_names((*link)->name, fresh->name) < 0) link = &(*link)->next;
  fresh->next = *link;
  *link = fresh;
}

// The typed word is what the characters before the point are: a count, a refused
// insertion or a mode change in between must not let the expansion delete other text.
bool word_before_point() {
  int offset = curwp->point_offset;
  if (curwp->point_line == curbp->header || offset < ab_len) return false;
  return std::memcmp(curwp->point_line->text() + offset - ab_len, ab_word, static_cast<std::size_t>(ab_len)) == 0;
}

void insert_expansion(const char* value) {
  for (const char* cp = value; *cp != '\0'; ++cp) {
    if (*cp == ' ' && (curwp->buffer->modes & MODE_WRAP) && fillcol > 0 && getccol(FALSE) > fillcol)
      upcalls.run_hook(HOOK_WRAP);
    if (linsert(1, static_cast<unsigned char>(*cp)) != TRUE) return;
  }
}

// One line of the listing: the name in 20 columns, then the value, at most 127 characters.
std::string listing_line(Abbrev* ap) {
  std::string line = ap->name;
  pad_to_column(line, 20);
  line += ap->value();
  if (line.size() > 127) line.resize(127);
  return line;
}

std::string_view line_text(const Line* lp) { return std::string_view(lp->text(), static_cast<std::size_t>(lp->length())); }

}  // namespace

void ab_init() {
  ab_clean();
  ab_bell = ab_quick = ab_cap = FALSE;
  ab_len = 0;
  ab_word[0] = '\0';
}

void ab_save(int c) {
  if (!(curbp->modes & MODE_ABBREV)) return;
  if (ab_len == NABWORD) {
    std::memmove(ab_word, ab_word + 1, NABWORD - 1);
    --ab_len;
  }
  ab_word[ab_len++] = static_cast<char>(c);
  ab_word[ab_len] = '\0';
}

void ab_typed(int c, const char* bytes, int len) {
  // A flagged key is no character, whatever its low byte; a stray byte is in no word.
  int code = c;
  if (c < 0x100 && utf8_text() && c >= 0x80) code = utf8_decode(bytes, len).code;
  if (c >= 0x100 || code == NOT_VALID || !isinword(code)) return ab_expand();
  for (int i = 0; i < len; ++i) ab_save(static_cast<unsigned char>(bytes[i]));
}

namespace {

// Replaces the typed word by value (when it is still before the point) and starts a new
// word. value is the typed word's entry, or null when it has none.
void expand_with(const char* value) {
  if (curbp->modes & MODE_VIEW) return;
  if (value != nullptr && word_before_point()) {
    std::string expansion = value;  // the entry may go while the wrap hook runs
    if (ldelete(-ab_len, FALSE) == TRUE) insert_expansion(expansion.c_str());
    if (ab_bell) term.op_beep();
  }
  ab_len = 0;
  ab_word[0] = '\0';
}

}  // namespace

void ab_expand() {
  if (!(curbp->modes & MODE_ABBREV)) return;
  expand_with(ab_len > 0 ? ab_lookup(ab_word) : nullptr);
}

// The typed word's entry is looked up once, on every key typed in ABBREV mode.
void ab_quick_expand() {
  if (!(curbp->modes & MODE_ABBREV) || !ab_quick || ab_len == 0) return;
  const char* value = ab_lookup(ab_word);
  if (value != nullptr) expand_with(value);
}

const char* ab_lookup(const char* name) {
  for (Abbrev* ap = ab_head; ap != nullptr; ap = ap->next) {
    int cmp = compare_names(ap->name, name);
    if (cmp == 0) return ap->value();
    if (cmp > 0) break;
  }
  return nullptr;
}

int ab_insert(const char* name, const char* value) {
  char key[NABNAME + 1];
  bytecopy(key, name, NABNAME);
  std::size_t vlen = std::strlen(value);
  if (vlen > NABVALUE) vlen = NABVALUE;
  // The new entry is made first, so that a failing allocation keeps the old definition.
  auto* fresh = static_cast<Abbrev*>(room(sizeof(Abbrev) + vlen + 1));
  if (fresh == nullptr) return FALSE;
  copy_field(fresh->name, key);
  bytecopy(fresh->value(), value, static_cast<int>(vlen));
  remove_entry(key);
  link_sorted(fresh);
  return TRUE;
}

int ab_delete(const char* name) { return remove_entry(name) ? TRUE : FALSE; }

int ab_clean() {
  while (ab_head != nullptr) {
    Abbrev* next = ab_head->next;
    release(ab_head);
    ab_head = next;
  }
  ab_tail = nullptr;
  return TRUE;
}

int add_abbrev(int f, int n) {
  char name[NABNAME + 1];
  int status = mlreply("Abbreviation to set: ", name, sizeof name);
  if (status != TRUE) return status;
  char value[NABVALUE + 1];
  if (f) {
    copy_field(value, int_asc(n));
  } else if (mlreply("Value: ", value, sizeof value) == ABORT) {
    return ABORT;
  }
  return ab_insert(name, value);
}

int del_abbrev(int f, int n) {
  char name[NABNAME + 1];
  int status = mlreply("Abbreviation to delete: ", name, sizeof name);
  if (status != TRUE) return status;
  return ab_delete(name);
}

int kill_abbrevs(int f, int n) { return ab_clean(); }

int desc_abbrevs(int f, int n) {
  Buffer* bp = bfind("Abbreviation list", TRUE, BUF_INVISIBLE);
  if (bp == nullptr || bclear(bp) != TRUE) {
    mlwrite("Can not display abbreviation list");
    return FALSE;
  }
  mlwrite("[Building Abbreviation list]");
  for (Abbrev* ap = ab_head; ap != nullptr; ap = ap->next) {
    std::string line = listing_line(ap);
    if (addline(bp, line.data(), static_cast<int>(line.size())) != TRUE) return FALSE;
  }
  wpopup(bp);
  mlerase();
  return TRUE;
}

int ins_abbrevs(int f, int n) {
  if (curbp->modes & MODE_VIEW) return rdonly();
  Line* before = curbp->last();
  int64_t chars = 0;
  int status = TRUE;
  for (Abbrev* ap = ab_head; ap != nullptr && status == TRUE; ap = ap->next) {
    for (const char* text : {static_cast<const char*>(ap->name), static_cast<const char*>(ap->value())}) {
      if ((status = addline(curbp, text)) != TRUE) break;
      chars += static_cast<int64_t>(std::strlen(text)) + 1;
    }
  }
  if (chars == 0) return status;
  lchange(WIN_HARD);
  record_insertion(before->next, chars);
  return status;
}

int def_abbrevs(int f, int n) {
  Buffer* dflt = getdefb();
  Buffer* bp = getcbuf("Define Abbreviations in buffer", dflt != nullptr ? dflt->name : "main", FALSE);
  if (bp == nullptr) return ABORT;
  int status = TRUE;
  long pairs = 0;
  for (Line* lp = bp->first(); lp != bp->header && lp->next != bp->header; lp = lp->next->next) {
    if (aborted_at(pairs)) return ABORT;
    char name[NABNAME + 1];
    char value[NABNAME + 1];
    copy_field(name, line_text(lp));
    copy_field(value, line_text(lp->next));
    status = ab_insert(name, value);
  }
  return status;
}
