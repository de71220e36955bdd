// Screens. The front screen is the head of the list; while it is in front its windows,
// current window and geometry live in wheadp, curwp and term, and are saved back into
// its record only when it leaves the front.
#include "windows/screens.h"

#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/display.h"
#include "display/message.h"
#include "input/prompt.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/charset.h"
#include "text/memory.h"
#include "windows/wincmds.h"

namespace {

constexpr int LIST_NAME_WIDTH = 15;  // the name column of the screen list
constexpr int LIST_LINE_LIMIT = 79;

// A name as the message line may show it: control characters in caret form, so that a
// name taken from a file name never reaches the terminal as a control sequence.
std::string shown_name(const char* name) {
  std::string text;
  for (const char* p = name; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F) {
      text += '^';
      text += static_cast<char>(c ^ 0x40);
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// The old front screen's current window is drawn as inactive before it goes behind, so
// that coming back to it later shows it as it was left.
void show_inactive(Window* wp) {
  curwp = nullptr;
  modeline(wp);
  updupd(TRUE);
  curwp = wp;
}

void save_front_screen() {
  Screen* sp = first_screen;
  sp->cur_window = curwp;
  sp->row_org = term.row_org;
  sp->col_org = term.col_org;
  sp->last_row = term.last_row;
  sp->ncol = term.ncol;
}

int ask_screen_name(const char* prompt, char (&name)[NSTRING]) {
  name[0] = '\0';
  return mlreply(prompt, name, NSTRING);
}

}  // namespace

Screen* lookup_screen(const char* name) {
  for (Screen* sp = first_screen; sp != nullptr; sp = sp->next)
    if (std::strcmp(sp->name, name) == 0) return sp;
  return nullptr;
}

void unlist_screen(Screen* sp) {
  Screen** link = &first_screen;
  while (*link != nullptr && *link != sp) link = &(*link)->next;
  if (*link == sp) *link = sp->next;
}

int select_screen(Screen* sp, int announce) {
  if (sp == nullptr) return FALSE;
  if (sp == first_screen) return TRUE;

  show_inactive(curwp);
  save_front_screen();
  unlist_screen(sp);
  sp->next = first_screen;
  first_screen = sp;

  wheadp = sp->window_head;
  curwp = sp->cur_window;
  curbp = curwp->buffer;
  update_size();
  upwind();
  if (announce) mlwrite("[Switched to screen %s]", shown_name(sp->name).c_str());
  return TRUE;
}

Screen* new_screen_here(const char* name) {
  curbp->dot_line = curwp->point_line;
  curbp->dot_offset = curwp->point_offset;
  return init_screen(name, curbp);
}

namespace {

// A screen's name in the list's name column: under UTF-8 cut and padded by the columns it
// is shown in, never inside a character.
std::string name_column(const char* name) {
  int len = static_cast<int>(strnlen(name, utf8_text() ? NSTRING : LIST_NAME_WIDTH));
  if (utf8_text()) len = offset_of_column(name, len, LIST_NAME_WIDTH, 8, false);
  std::string column(name, static_cast<std::size_t>(len));
  int width = utf8_text() ? text_column(name, len, len, 8, false) : len;
  column.append(static_cast<std::size_t>(LIST_NAME_WIDTH - width), ' ');
  return column;
}

}  // namespace

int screenlist() {
  int status = fresh_list(&slistp, "[Screens]");
  if (status != TRUE) return status;
  if (addline(slistp, "Screen         Buffers") != TRUE || addline(slistp, "------         -------") != TRUE)
    return FALSE;
  for (Screen* sp = first_screen; sp != nullptr; sp = sp->next) {
    std::string line = name_column(sp->name);
    const std::size_t column_end = line.size();
    // The front screen's window list is wheadp, kept equal to its window_head.
    for (Window* wp = sp->window_head; wp != nullptr; wp = wp->next) {
      const char* bname = wp->buffer->name;
      std::size_t len = std::strlen(bname);
      if (line.size() + len + 1 >= LIST_LINE_LIMIT) {
        if (addline(slistp, line.data(), static_cast<int>(line.size())) != TRUE) return FALSE;
        line.assign(LIST_NAME_WIDTH, ' ');
      }
      if (line.size() > column_end) line += ' ';
      line.append(bname, len);
    }
    if (addline(slistp, line.data(), static_cast<int>(line.size())) != TRUE) return FALSE;
  }
  return TRUE;
}

int find_screen(int f, int n) {
  char name[NSTRING];
  int status = ask_screen_name("Find Screen: ", name);
  if (status != TRUE) return status;
  Screen* sp = lookup_screen(name);
  if (sp == nullptr) sp = new_screen_here(name);
  return select_screen(sp, TRUE);
}

int cycle_screens(int f, int n) {
  Screen* last = first_screen;
  while (last->next != nullptr) last = last->next;
  return select_screen(last, TRUE);
}

int delete_screen(int f, int n) {
  char name[NSTRING];
  int status = ask_screen_name("Delete Screen: ", name);
  if (status != TRUE) return status;
  Screen* sp = lookup_screen(name);
  if (sp == nullptr) {
    mlwrite("[No such screen]");
    return FALSE;
  }
  if (sp == first_screen) {
    mlwrite("%%Can't delete current screen");
    return FALSE;
  }
  unlist_screen(sp);
  free_screen(sp);
  return TRUE;
}

int rename_screen(int f, int n) {
  char name[NSTRING];
  int status = ask_screen_name("Change screen name to: ", name);
  if (status != TRUE) return status;
  if (lookup_screen(name) != nullptr) {
    mlwrite("[Screen name already in use]");
    return FALSE;
  }
  char* copy = copystr(name);
  if (copy == nullptr) {
    mlabort("%%Out of memory");
    return FALSE;
  }
  release(first_screen->name);
  first_screen->name = copy;
  return TRUE;
}

int list_screens(int f, int n) {
  int status = screenlist();
  if (status != TRUE) return status;
  return wpopup(slistp);
}
