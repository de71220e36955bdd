// Modes, colours and the buffer-position report.
#include "commands/modes.h"

#include <cstring>

#include "base/chartab.h"
#include "base/globals.h"
#include "commands/motion.h"
#include "display/message.h"
#include "input/prompt.h"
#include "syntax/captures.h"
#include "text/charset.h"
#include "text/line.h"

// Commands that ask for a name on the message line and change mode bits or colours, plus a report
// of where the point stands. The four add and delete commands only pass two flags to one shared
// routine, which tries the reply as a colour first and as a mode second, so a name in both tables
// acts as a colour. Colour numbers are indexes into the table below, which the syntax colour
// command looks up too. A prompt that does not return TRUE ends its command with that status
// before anything is changed.
const char* const cname[NCOLORS] = {"BLACK", "RED",  "GREEN",  "YELLOW",  "BLUE",  "MAGENTA",  "CYAN",  "GREY",
                                    "GRAY",  "LRED", "LGREEN", "LYELLOW", "LBLUE", "LMAGENTA", "LCYAN", "WHITE"};

namespace {

int lookup_mode(const char* name) {
  for (int i = 0; i < NUM_MODES; ++i)
    if (std::strcmp(name, modename[i]) == 0) return i;
  return -1;
}

// OVER and REP exclude each other.
int with_mode(int modes, int bit) {
  modes |= bit;
  if (bit == MODE_OVER) modes &= ~MODE_REP;
  if (bit == MODE_REP) modes &= ~MODE_OVER;
  return modes;
}

}  // namespace

int lookup_color(const char* name) {
  for (int i = 0; i < NCOLORS; ++i)
    if (std::strcmp(name, cname[i]) == 0) return i;
  return -1;
}

int adjustmode(int kind, int global) {
  const char* prompt = global ? (kind ? "Global mode to add: " : "Global mode to delete: ")
                               : (kind ? "Mode to add: " : "Mode to delete: ");

  char reply[NSTRING];
  int status = mlreply(prompt, reply, NSTRING);
  if (status != TRUE) return status;

  // The case of the first letter picks foreground (capital) or background for a colour.
  bool capital = reply[0] >= 'A' && reply[0] <= 'Z';
  // Lookups compare exactly, so the reply is raised to capitals; the first letter's case had to be
  // read before this loses it.
  for (char* cp = reply; *cp != '\0'; ++cp) *cp = static_cast<char>(upperc(static_cast<unsigned char>(*cp)));

  int color = lookup_color(reply);
  if (color >= 0) {
    // For a colour, kind is not consulted: the add and delete commands both set it.
    if (global)
      (capital ? gfcolor : gbcolor) = color;
    else
      (capital ? curwp->fore_color : curwp->back_color) = color;
    curwp->update_flags |= WIN_COLOR;
    mlerase();
    return TRUE;
  }

  int mode = lookup_mode(reply);
  if (mode < 0) {
    mlwrite("No such mode!");
    return FALSE;
  }
  // A mode's position in modename is its bit number, index 3 giving 8, so the table's order must
  // agree with the MODE_ constants.
  int bit = 1 << mode;
  int& modes = global ? gmode : curbp->modes;
  // Deleting clears this one bit only; an OVER or REP that adding the other had switched off does
  // not return.
  modes = kind ? with_mode(modes, bit) : modes & ~bit;
  if (!global) upmode();
  mlerase();
  return TRUE;
}

// A capture of the highlight queries ("keyword", "string.special") takes a colour, or
// NONE for the window's own; what names it dotted below follows unless set itself.
int setsyntaxcolor(int f, int n) {
  char capture[NSTRING];
  int status = mlreply("Capture: ", capture, NSTRING);
  if (status != TRUE) return status;
  char reply[NSTRING];
  status = mlreply("Color: ", reply, NSTRING);
  if (status != TRUE) return status;
  for (char* cp = reply; *cp != '\0'; ++cp) *cp = static_cast<char>(upperc(static_cast<unsigned char>(*cp)));
  int color = std::strcmp(reply, "NONE") == 0 ? NO_COLOUR : lookup_color(reply);
  // NO_COLOUR stands for a typed NONE and also for a failed lookup, which relies on it equalling
  // -1; the second comparison tells the two apart.
  if (color == NO_COLOUR && std::strcmp(reply, "NONE") != 0) {
    mlwrite("%%No such color");
    return FALSE;
  }
  if (!set_capture_colour(capture, color)) {
    mlwrite("%%No capture name");
    return FALSE;
  }
  upwind();
  return TRUE;
}

int setmod(int f, int n) { return adjustmode(TRUE, FALSE); }
int delmode(int f, int n) { return adjustmode(FALSE, FALSE); }
int setgmode(int f, int n) { return adjustmode(TRUE, TRUE); }
int delgmode(int f, int n) { return adjustmode(FALSE, TRUE); }

int showcpos(int f, int n) {
  Line* dot = curwp->point_line;
  long lines = 0;
  long chars = 0;
  long lines_before = -1;  // still unknown: the point is on the header line until found
  long chars_before = 0;
  int under = '\r';  // what a line end stands for
  for (Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) {
    if (lp == dot) {
      lines_before = lines;
      chars_before = chars + char_count(lp->text(), curwp->point_offset);
      if (curwp->point_offset < lp->length()) under = code_at(lp->text(), lp->length(), curwp->point_offset);
    }
    ++lines;
    chars += char_count(lp->text(), lp->length()) + 1;
  }
  // On the header line the whole text lies before the point, and the character shown stays the
  // line end.
  if (lines_before < 0) {
    lines_before = lines;
    chars_before = chars;
  }
  int col = getccol(FALSE);
  int end_col = findcol(dot, dot->length());
  // An empty buffer has no characters to divide by, so it reports 0%.
  int percent = chars > 0 ? static_cast<int>(100 * chars_before / chars) : 0;
  mlwrite("Line %D/%D Col %d/%d Char %D/%D (%d%%) char = 0x%x", lines_before + 1, lines + 1, col, end_col,
          chars_before, chars, percent, under);
  return TRUE;
}

int clrmes(int f, int n) {
  mlforce("");
  return TRUE;
}

int writemsg(int f, int n) {
  char text[NSTRING];
  int status = mlreply("Message to write: ", text, NSTRING);
  if (status != TRUE) return status;
  mlforce(text);
  return TRUE;
}
