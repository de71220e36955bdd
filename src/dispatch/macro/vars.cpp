// The environment variables through which macros read and change the editor's state,
// and the commands that set, declare, show and list variables.
#include <climits>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "base/chartab.h"
#include "base/globals.h"
#include "base/keycode.h"
#include "commands/buffercmds.h"
#include "commands/modes.h"
#include "commands/motion.h"
#include "commands/replace.h"
#include "commands/search.h"
#include "commands/textentry.h"
#include "input/keyread.h"
#include "commands/restricted.h"
#include "display/display.h"
#include "display/message.h"
#include "files/filecmds.h"
#include "dispatch/bindings.h"
#include "input/prompt.h"
#include "dispatch/macro/cmdline.h"
#include "base/convert.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"
#include "platform/clock.h"
#include "platform/keyinput.h"
#include "platform/mousemode.h"
#include "platform/terminal.h"
#include "syntax/highlight.h"
#include "text/buffer.h"
#include "text/charset.h"
#include "text/region.h"
#include "text/undo.h"
#include "windows/screens.h"
#include "windows/wincmds.h"

// The table in ascending byte order; the enum follows it.
#define QUILL_ENVARS(X)                                                               \
  X(abbell) X(abcap) X(abquick) X(acount) X(asave) X(bufhook) X(cbflags) X(cblterm)   \
  X(cbufname) X(cfname) X(cmdhook) X(cmode) X(curchar) X(curcol) X(curline)           \
  X(curwidth) X(curwind) X(cwline) X(debug) X(deskcolor) X(diagflag) X(discmd)        \
  X(disinp) X(disphigh) X(dispundo) X(escwait) X(exbhook) X(exithook) X(fcol)         \
  X(fillcol) X(flicker) X(fmtlead) X(gflags) X(gmode) X(hardtab) X(hilight) X(hjump)  \
  X(hscrlbar) X(hscroll) X(isterm) X(kill) X(language) X(lastkey) X(lastmesg) X(line) \
  X(lterm) X(lwidth) X(match) X(mmove) X(modeflag) X(msflag) X(newscreen) X(numwind)  \
  X(orgcol) X(orgrow) X(os) X(overlap) X(pagelen) X(palette) X(paralead) X(pending)   \
  X(popflag) X(popwait) X(posflag) X(progname) X(ram) X(readhook) X(region)           \
  X(replace) X(rval) X(scrname) X(search) X(searchpnt) X(seed) X(softtab) X(sres)     \
  X(ssave) X(sscroll) X(status) X(sterm) X(syncolor) X(synlimit) X(syntax) X(target)  \
  X(time) X(timeflag) X(tpause) X(undoflag) X(version) X(vscrlbar) X(wchars) X(wline) \
  X(wraphook) X(writehook) X(xpos) X(yankflag) X(ypos)

// The list is expanded twice, here to strings and below to enumerators, so envars[EV_x] is the
// name of x. gtenv searches this table with binary, so an entry put out of byte order could be
// missed although it is in the list.
#define QUILL_ENVAR_NAME(name) #name,
const char* const envars[NUM_ENVARS] = {QUILL_ENVARS(QUILL_ENVAR_NAME)};
#undef QUILL_ENVAR_NAME

namespace {

#define QUILL_ENVAR_ENUM(name) EV_##name,
// EV_COUNT follows the last name and so equals the number of entries; it is not a variable itself.
enum Envar { QUILL_ENVARS(QUILL_ENVAR_ENUM) EV_COUNT };
#undef QUILL_ENVAR_ENUM
// An entry added to the list alone would not fit the array. An entry removed alone would leave a
// null name at the array's end, and only this check would notice.
static_assert(EV_COUNT == NUM_ENVARS, "the environment variable table has 97 entries");

constexpr int NPALETTE = 48;

// lastflag as it was when $target was last read: setting $target hands it on, so that a
// line motion after the assignment keeps the goal column.
int target_flags = 0;

const char* hook_name(const KeyBinding& hook) { return fixnull(getfname(&hook)); }

// The text is built in one static buffer, so $isterm and $sterm share it: reading one overwrites
// the text of the other.
const char* key_text(int code) {
  static char text[NKEYTEXT];
  return cmdstr(code, text);
}

int key_code(const char* value) {
  char text[NVALUE];
  bytecopy(text, value, NVALUE - 1);  // stock may rewrite its text
  return stock(text);
}

// At the end of a line the value is 13, the same code that set_curchar turns into a line break, so
// a value read from $curchar can be assigned back.
int curchar_value() {
  Line* lp = curwp->point_line;
  return curwp->point_offset >= lp->length() ? '\r' : code_at(lp->text(), lp->length(), curwp->point_offset);
}

// The character at the point is replaced; 13 makes a line break. The point stays on the
// new character.
int set_curchar(int c) {
  // At the end of the buffer there is nothing to delete.
  ldelete(char_bytes_forward(curwp->point_line, curwp->point_offset, 1), FALSE);
  char bytes[MAX_SEQUENCE];
  int len = code_bytes(c, bytes);
  // Only a code whose encoding is the single byte 13 breaks the line; anything else goes in as one
  // character of len bytes.
  int status = len == 1 && bytes[0] == '\r' ? lnewline() : linsert_char(1, bytes, len);
  // Inserting leaves the point behind the new character, hence the step back. After a failed
  // insertion there is nothing to step over.
  if (status == TRUE) backchar(FALSE, 1);
  return status;
}

// A macro can change just two bits, BUF_INVISIBLE and BUF_CHANGED. The other bits of flags are
// carried over from the buffer, and other bits in value are dropped.
void set_buffer_flags(int value) {
  int kept = curbp->flags & ~(BUF_INVISIBLE | BUF_CHANGED);
  curbp->flags = static_cast<uint8_t>(kept | (value & (BUF_INVISIBLE | BUF_CHANGED)));
  // Marking the buffer changed goes through lchange, which is given WIN_MODE. The loop below
  // serves the other case, where the mode lines of the windows showing this buffer must be
  // redrawn.
  if (value & BUF_CHANGED) {
    lchange(WIN_MODE);
    return;
  }
  for_each_window([](Window* wp) {
    if (wp->buffer == curbp) wp->update_flags |= WIN_MODE;
  });
}

// The name is upper-cased in a private copy, because mkupper works in place and value belongs to
// the caller. An unknown colour name leaves deskcolor as it was, and set_envar still answers TRUE.
void set_deskcolor(const char* value) {
  char name[NVALUE];
  bytecopy(name, value, NVALUE - 1);
  mkupper(name);
  int color = lookup_color(name);
  if (color >= 0) deskcolor = color;
}

// $syntax: the current buffer's language; its windows are coloured afresh.
int set_language(const char* value) {
  // An unknown language fails the assignment with a message, before any window is marked for
  // redrawing.
  if (!set_buffer_language(curbp, value)) {
    mlwrite("%%No such language");
    return FALSE;
  }
  for_each_window([](Window* wp) {
    if (wp->buffer == curbp) wp->update_flags |= WIN_HARD;
  });
  return TRUE;
}

const char* screen_name() { return first_screen != nullptr && first_screen->name != nullptr ? first_screen->name : ""; }

// The lower bound is tested first, so callers must pass lo <= hi; $hjump raises its upper bound to
// 1 for this reason.
int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Brings a difference computed in long long back into int range: INT_MIN - 5 is -2147483653 and
// becomes -2147483648 instead of overflowing.
int clamp_int(long long v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v); }

// Compares on and off, not the numbers: going from 0 to 1 redraws the windows, going from 1 to 2
// stores the value without a redraw.
void set_flag_redraw(int& flag, int value) {
  int was = flag;
  flag = value;
  if ((was != 0) != (value != 0)) upwind();
}

}  // namespace

const char* envval(int i) { return envars[i]; }

// Takes the name without its "$" and answers "ERROR" for one not in the table. The pointer
// returned may lead to a static buffer or straight to live editor state, so a caller that reads
// another variable or changes anything must copy the text first, as fill_variable_list does.
const char* gtenv(const char* name) {
  int index = binary(name, envval, NUM_ENVARS, NVSIZE);
  if (index < 0) return "ERROR";
  // Large enough for getwlist's longest answer: the 255 byte values from 1 to 255 and the NUL.
  static char wchars[256];
  switch (static_cast<Envar>(index)) {
    case EV_abbell: return ltos(ab_bell);
    case EV_abcap: return ltos(ab_cap);
    case EV_abquick: return ltos(ab_quick);
    case EV_acount: return int_asc(gacount);
    case EV_asave: return int_asc(gasave);
    case EV_bufhook: return hook_name(bufhook);
    case EV_cbflags: return int_asc(curbp->flags);
    case EV_cblterm: return curbp->line_end;
    case EV_cbufname: return curbp->name;
    case EV_cfname: return curbp->file_name;
    case EV_cmdhook: return hook_name(cmdhook);
    case EV_cmode: return int_asc(curbp->modes);
    case EV_curchar: return int_asc(curchar_value());
    case EV_curcol: return int_asc(getccol(FALSE));
    case EV_curline: return long_asc(getlinenum(curbp, curwp->point_line));
    case EV_curwidth: return int_asc(term.ncol);
    case EV_curwind: return int_asc(getcwnum());
    case EV_cwline: return int_asc(getwpos());
    case EV_debug: return ltos(macbug);
    // An index outside the colour table is shown as the first colour, so cname is not read out of
    // bounds.
    case EV_deskcolor: return cname[deskcolor >= 0 && deskcolor < NCOLORS ? deskcolor : 0];
    case EV_diagflag: return ltos(diagflag);
    case EV_discmd: return ltos(discmd);
    case EV_disinp: return ltos(disinp);
    case EV_disphigh: return ltos(disphigh);
    case EV_dispundo: return ltos(dispundo);
    case EV_exbhook: return hook_name(exbhook);
    case EV_exithook: return hook_name(exithook);
    case EV_fcol: return int_asc(curwp->first_col);
    case EV_fillcol: return int_asc(fillcol);
    case EV_flicker: return ltos(flickcode);
    case EV_fmtlead: return fmtlead;
    case EV_gflags: return int_asc(gflags);
    case EV_gmode: return int_asc(gmode);
    case EV_hardtab: return int_asc(tabsize);
    case EV_hilight: return int_asc(hilite);
    case EV_hjump: return int_asc(hjump);
    case EV_hscrlbar: return ltos(hscrollbar);
    case EV_hscroll: return ltos(hscroll);
    case EV_isterm: return key_text(isterm);
    case EV_kill: return getkill();
    case EV_language: return "english";
    case EV_lastkey: return int_asc(lastkey);
    case EV_lastmesg: return lastmesg;
    case EV_line: {
      // Static because the pointer is returned to the caller; the next read of $line reuses it.
      static char text[NVALUE];
      return getctext(text);
    }
    case EV_lterm: return lterm;
    case EV_lwidth: return int_asc(curwp->point_line->length());
    case EV_match: return fixnull(patmatch);
    case EV_mmove: return int_asc(mouse_move);
    case EV_modeflag: return ltos(modeflag);
    case EV_msflag: return ltos(mouseflag);
    case EV_newscreen: return ltos(newscreenflag);
    case EV_numwind: return int_asc(gettwnum());
    case EV_orgcol: return int_asc(term.col_org);
    case EV_orgrow: return int_asc(term.row_org);
    case EV_os: return fixnull(os);
    case EV_overlap: return int_asc(overlap);
    // Rows count from 0, so a last_row of 23 is reported as 24 lines.
    case EV_pagelen: return int_asc(term.last_row + 1);
    case EV_palette: return palstr;
    case EV_paralead: return paralead;
    case EV_pending: return ltos(typahead());
    case EV_popflag: return ltos(popflag);
    case EV_popwait: return ltos(popwait);
    case EV_posflag: return ltos(posflag);
    case EV_progname: return "LoomWriter";
    // Integer division drops the remainder: an envram of 5000 is shown as 4.
    case EV_ram: return int_asc(static_cast<int>(envram / 1024));
    case EV_readhook: return hook_name(readhook);
    case EV_region: {
      static char text[NSTRING];
      return getreg(text);
    }
    case EV_replace: return rpat;
    case EV_rval: return rval;
    case EV_scrname: return screen_name();
    case EV_search: return pat;
    case EV_searchpnt: return int_asc(searchtype);
    case EV_seed: return int_asc(seed);
    case EV_softtab: return int_asc(stabsize);
    case EV_sres: return sres;
    case EV_ssave: return ltos(ssave);
    case EV_sscroll: return ltos(sscroll);
    case EV_status: return ltos(cmdstatus);
    case EV_sterm: return key_text(sterm);
    case EV_syncolor: return ltos(syntax_enabled);
    case EV_synlimit: return long_asc(syntax_size_limit);
    case EV_syntax: return buffer_language(curbp);
    case EV_target:
      // Reading has this side effect. Setting $target without reading it first hands on the flags
      // of the last read, or 0 if there was none.
      target_flags = lastflag;
      return int_asc(curgoal);
    case EV_time: return timeset();
    case EV_timeflag: return ltos(timeflag);
    case EV_tpause: return int_asc(term.fence_pause);
    case EV_escwait: return int_asc(seq_wait_ms);
    case EV_undoflag: return ltos(undoflag);
    case EV_version: return "4.00";
    case EV_vscrlbar: return ltos(vscrollbar);
    case EV_wchars: return getwlist(wchars);
    case EV_wline: return int_asc(curwp->text_rows);
    case EV_wraphook: return hook_name(wraphook);
    case EV_writehook: return hook_name(writehook);
    case EV_xpos: return int_asc(xpos);
    case EV_yankflag: return ltos(yankflag);
    case EV_ypos: return int_asc(ypos);
    // Listed by name rather than covered by a default, so that a compiler can warn when a new
    // enumerator has no case here.
    case EV_COUNT: break;
  }
  return "ERROR";
}

// Assigns the variable at this index of envars. Cases that return directly hand on the status of
// the command or check they use; those that break end in TRUE, even where the value was out of
// range and adjusted or ignored.
int set_envar(int index, const char* value) {
  if (index < 0 || index >= NUM_ENVARS) return TRUE;
  // The text is read both as a number and as a truth value up front; each case takes the form it
  // needs, or the text itself.
  int num = asc_int(value);
  int flag = stol(value);
  switch (static_cast<Envar>(index)) {
    case EV_abbell: ab_bell = flag; break;
    case EV_abcap: ab_cap = flag; break;
    case EV_abquick: ab_quick = flag; break;
    case EV_acount: gacount = num; break;
    case EV_asave: gasave = num; break;
    case EV_bufhook: set_key(&bufhook, value); break;  // a failure has reported itself
    case EV_cbflags: set_buffer_flags(num); break;
    // An empty value stands for a plain newline, so line_end is not left empty by an assignment.
    case EV_cblterm: copy_field(curbp->line_end, value[0] != '\0' ? value : "\n"); break;
    case EV_cbufname:
      copy_field(curbp->name, value);
      unqname_forget();
      curwp->update_flags |= WIN_MODE;
      break;
    case EV_cfname:
      if (restflag) return resterr();  // a save could otherwise go to any file
      set_file_name(curbp, value);
      curwp->update_flags |= WIN_MODE;
      break;
    case EV_cmdhook: set_key(&cmdhook, value); break;
    case EV_cmode:
      curbp->modes = num;
      curwp->update_flags |= WIN_MODE;
      break;
    case EV_curchar: return set_curchar(num);
    case EV_curcol: return setccol(num);
    // Here and in the similar cases below, TRUE and num are the f and n of an ordinary command: a
    // numeric argument is present, and this is it.
    case EV_curline: return gotoline(TRUE, num);
    case EV_curwidth: return newwidth(TRUE, num);
    case EV_curwind: return nextwind(TRUE, num);
    case EV_cwline: return forwline(TRUE, clamp_int(static_cast<long long>(num) - getwpos()));
    case EV_debug: macbug = flag; break;
    case EV_deskcolor: set_deskcolor(value); break;
    case EV_diagflag: diagflag = flag; break;
    case EV_discmd: discmd = flag; break;
    case EV_disinp: disinp = flag; break;
    case EV_disphigh: set_flag_redraw(disphigh, flag); break;
    case EV_dispundo: dispundo = flag; break;
    case EV_exbhook: set_key(&exbhook, value); break;
    case EV_exithook: set_key(&exithook, value); break;
    case EV_fcol:
      // A negative column is taken as 0, the left edge.
      curwp->first_col = num < 0 ? 0 : num;
      curwp->update_flags |= WIN_HARD | WIN_MODE;
      break;
    case EV_fillcol: fillcol = num; break;
    case EV_flicker: flickcode = flag; break;
    case EV_fmtlead: copy_field(fmtlead, value); break;
    case EV_gflags: gflags = num; break;
    case EV_gmode: gmode = num; break;
    case EV_hardtab:
      // A negative size is ignored without failing the assignment; 0 is accepted.
      if (num >= 0) {
        tabsize = num;
        upwind();
      }
      break;
    // Values from 17 up are stored as 255: 16 stays 16, while 20 becomes 255.
    case EV_hilight: hilite = num >= 17 ? 255 : num; break;
    // On 80 columns the range is 1 to 79. On a terminal of one column the upper bound would be 0,
    // so it is raised to 1.
    case EV_hjump: hjump = clamp(num, 1, term.ncol - 1 > 1 ? term.ncol - 1 : 1); break;
    case EV_hscrlbar: hscrollbar = flag; break;
    case EV_hscroll:
      hscroll = flag;
      // lbound starts again from 0 at every assignment, even one that leaves $hscroll as it was.
      lbound = 0;
      break;
    case EV_isterm: isterm = key_code(value); break;
    case EV_lastkey: lastkey = num; break;
    case EV_lastmesg: copy_field(lastmesg, value); break;
    case EV_line: return putctext(value);
    case EV_lterm: copy_field(lterm, value); break;
    // Clamped to the nearest end: 5 becomes 2 and -1 becomes 0.
    case EV_mmove: mouse_moves(clamp(num, 0, 2)); break;
    case EV_modeflag:
      modeflag = flag;
      upwind();
      break;
    case EV_msflag: mouse_wanted(flag != 0); break;
    case EV_newscreen: newscreenflag = flag; break;
    case EV_orgcol: return new_col_org(TRUE, num);
    case EV_orgrow: return new_row_org(TRUE, num);
    case EV_overlap: overlap = num; break;
    case EV_pagelen: return newsize(TRUE, num);
    case EV_palette:
      // The stored string is updated first, and spal then gets the stored copy, so $palette reads
      // back what was handed to the terminal.
      bytecopy(palstr, value, NPALETTE);
      spal(palstr);
      break;
    case EV_paralead: copy_field(paralead, value); break;
    case EV_popflag: popflag = flag; break;
    case EV_popwait: popwait = flag; break;
    case EV_posflag:
      posflag = flag;
      upmode();
      break;
    case EV_readhook: set_key(&readhook, value); break;
    case EV_replace:
      // A refused pattern ends the assignment here, before rmcclear touches what goes with the
      // replacement text.
      if (!take_pattern(rpat, value)) return FALSE;
      rmcclear();
      break;
    case EV_rval: copy_field(rval, value); break;
    case EV_scrname: return select_screen(lookup_screen(value), TRUE);
    case EV_search:
      if (!take_pattern(pat, value)) return FALSE;
      // Runs only once the new pattern is in pat, since the search data kept beside it must match
      // the text now stored there.
      setjtable();
      mcclear();
      break;
    // Unlike $mmove, a value out of range is not moved to the nearest end: both 7 and -1 become 0.
    case EV_searchpnt: searchtype = num >= 0 && num <= 2 ? num : 0; break;
    case EV_seed: seed = absv(num); break;
    case EV_softtab:
      stabsize = num;
      upwind();
      break;
    // The resolution operation is optional for a terminal; without one the assignment fails.
    case EV_sres: return term.op_resolution != nullptr ? term.op_resolution(value) : FALSE;
    case EV_ssave: ssave = flag; break;
    case EV_sscroll: sscroll = flag; break;
    case EV_status: cmdstatus = flag; break;
    case EV_sterm: sterm = key_code(value); break;
    case EV_syncolor:
      syntax_enabled = flag;
      upwind();
      break;
    case EV_synlimit:
      // A negative limit fails the assignment and keeps the old limit, where $hardtab ignores a
      // negative size silently.
      if (num < 0) return FALSE;
      syntax_size_limit = num;
      upwind();
      break;
    case EV_syntax: return set_language(value);
    case EV_target:
      curgoal = num;
      // A command's thisflag is what the next one sees as lastflag, so the flags saved at the read
      // are passed on here.
      thisflag = target_flags;
      break;
    case EV_timeflag:
      timeflag = flag;
      upmode();
      break;
    case EV_tpause: term.fence_pause = num; break;
    case EV_escwait:
      if (num < 1 || num > 10000) return FALSE;  // a wait of none would split every sequence
      seq_wait_ms = num;
      break;
    case EV_undoflag:
      // undo_dump runs only when undo really goes from on to off or back, and before the flag
      // changes; assigning the state it already has leaves the undo records alone.
      if ((undoflag != 0) != (flag != 0)) undo_dump();
      undoflag = flag;
      break;
    case EV_vscrlbar: vscrollbar = flag; break;
    case EV_wchars: setwlist(value); break;
    case EV_wline: return resize(TRUE, num);
    case EV_wraphook: set_key(&wraphook, value); break;
    case EV_writehook: set_key(&writehook, value); break;
    case EV_xpos: xpos = num; break;
    case EV_yankflag: yankflag = flag; break;
    case EV_ypos: ypos = num; break;
    // Read only.
    case EV_kill:
    case EV_language:
    case EV_lwidth:
    case EV_match:
    case EV_numwind:
    case EV_os:
    case EV_pending:
    case EV_progname:
    case EV_ram:
    case EV_region:
    case EV_time:
    case EV_version:
    case EV_COUNT: break;
  }
  // Assignments to read-only variables end here too: they change nothing and still count as done,
  // so a macro goes on.
  return TRUE;
}

// ---- word characters

void setwlist(const char* wclist) {
  // No list switches the private word table off. The table's old contents stay but are not
  // consulted by getwlist while wlflag is off.
  if (wclist == nullptr || wclist[0] == '\0') {
    wlflag = FALSE;
    return;
  }
  // The new list replaces the old one, so characters from an earlier assignment must be cleared
  // first.
  std::memset(wordlist, 0, sizeof wordlist);
  // The bytes are read as unsigned, so that those from 128 up index the table's upper half instead
  // of giving a negative index.
  for (const unsigned char* cp = reinterpret_cast<const unsigned char*>(wclist); *cp != '\0'; ++cp) wordlist[*cp] = 1;
  wlflag = TRUE;
}

// buf must hold 256 bytes. The characters come back in byte order and once each, so a list set as
// "bab" reads as "ab"; with the table switched off the result is empty.
char* getwlist(char* buf) {
  int len = 0;
  if (wlflag)
    for (int c = 1; c < 256; ++c)
      if (wordlist[c]) buf[len++] = static_cast<char>(c);
  buf[len] = '\0';
  return buf;
}

// ---- commands

namespace {

inline constexpr int NVARNAME = NVSIZE;  // characters of a name token, its "%" or "$" included

// The variable name: the next token of a command line, taken as written, or the answer
// to the prompt.
int read_varname(const char* prompt, char (&var)[NVARNAME + 1]) {
  var[0] = '\0';
  if (clexec) {
    // Moving execstr past the name leaves it at the value, which setvar then reads through
    // mlreply. The result is TRUE even when no token was left; judging the name is up to the
    // caller's findvar.
    execstr = token(execstr, var, NVARNAME + 1);
    return TRUE;
  }
  return mlreply(prompt, var, NVARNAME + 1);
}

// The FALSE is returned by the calling command as its own status, which makes run_lines stop the
// macro at that line.
int no_such_variable(const char* var) {
  mlwrite("%%No such variable as '%s'", var);
  return FALSE;
}

// The debugger's view of an assignment: shown until a key is typed; the abort key stops
// the macro.
int debug_show(const std::string& text, int status) {
  mlforce(text.c_str());
  update(TRUE);
  // The assignment has been made by the time it is shown: the abort key stops the macro but does
  // not take the value back.
  if (get_key() == abortc) {
    mlforce("[Macro aborted]");
    return FALSE;
  }
  // Any other key goes on with the status of the assignment itself, so a failed one still fails.
  return status;
}

// The debugger itself assigns %track, through docmd, to show a tracked expression. Stopping for
// those assignments would interrupt every trace line with another question.
bool debugging(const char* var) { return macbug && std::strcmp(var, "%track") != 0; }

// Shared by the two declaring commands, which differ in scope and wording. The variable found for
// the name is set to the empty string, so it has a value from then on.
int declare(const char* prompt, int scope, const char* debugtext) {
  char var[NVARNAME + 1];
  int status = read_varname(prompt, var);
  if (status != TRUE) return status;
  VariableRef ref;
  if (findvar(var, &ref, NVARNAME + 1, scope) != TRUE) return no_such_variable(var);
  status = svar(&ref, "");
  // debugtext carries the opening brackets, so a global %x is shown as "(((Globally declare
  // %x)))".
  if (debugging(var)) status = debug_show(std::string(debugtext) + var + ")))", status);
  return status;
}

// The kind decides how index is read: a position in envars, or a slot of ref.frame. A slot whose
// value is null has a name but no value and reads as "ERROR". As with gtenv, the text may sit in a
// reused buffer.
const char* value_of(const VariableRef& ref) {
  if (ref.kind == TOKEN_ENVIRONMENT) return gtenv(envars[ref.index]);
  const char* value = ref.frame->slots[ref.index].value;
  return value != nullptr ? value : "ERROR";
}

// One line of the listing: the name filled to 14 columns, then the value.
int list_variable(Buffer* bp, char lead, const char* name, const char* value) {
  char head[NVALUE];
  head[0] = lead;
  // The limit leaves room for the lead character in front and the NUL behind.
  bytecopy(head + 1, name, NVALUE - 2);
  pad(head, 14);
  // The line grows as a string, so a long value is not cut to the size of head. For "$abcap", 6
  // characters, pad adds 8 blanks and the value starts after column 14.
  std::string line = head;
  line += value;
  return addline(bp, line.c_str(), static_cast<int>(line.size()));
}

// A frame without a procedure is the global one. For a procedure stored as "add" with two
// parameters the heading reads "----- Defined in [add](%a, %b) -----"; the square brackets are
// part of the buffer's name.
std::string frame_heading(const VariableFrame* frame) {
  std::string text = "----- ";
  if (frame->procedure == nullptr) {
    text += "Global User Variables";
  } else {
    text += "Defined in ";
    text += frame->procedure->name;
    if (frame->procedure->param_names != nullptr) {
      text += "(";
      for (Param* pp = frame->procedure->param_names; pp != nullptr; pp = pp->next) {
        text += pp->name;
        if (pp->next != nullptr) text += ", ";
      }
      text += ")";
    }
  }
  return text + " -----";
}

int fill_variable_list(Buffer* bp) {
  for (int i = 0; i < NUM_ENVARS; ++i) {
    // The reader's result is copied at once: the next reader may reuse its buffer.
    std::string value = gtenv(envars[i]);
    if (list_variable(bp, '$', envars[i], value.c_str()) != TRUE) return FALSE;
  }
  // The frames are those alive at this moment, so a listing made from within a macro also shows
  // the locals of the runs still active.
  for (VariableFrame* frame = uv_head; frame != nullptr; frame = frame->next) {
    std::string heading = frame_heading(frame);
    if (addline(bp, "") != TRUE || addline(bp, heading.c_str(), static_cast<int>(heading.size())) != TRUE) return FALSE;
    // Slots are filled from the front, so the first empty name ends the frame; the capacity test
    // stops the loop in a frame that is completely full.
    for (int i = 0; i < frame->capacity && frame->slots[i].name[0] != '\0'; ++i) {
      const UserVariable& uv = frame->slots[i];
      if (list_variable(bp, '%', uv.name, uv.value != nullptr ? uv.value : "ERROR") != TRUE) return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

// Resolves the name before asking for the value, so that an unknown variable is refused at once
// and the kind of variable can decide how long the value may be.
int setvar(int f, int n) {
  char var[NVARNAME + 1];
  int status = read_varname("Variable to set: ", var);
  if (status != TRUE) return status;
  VariableRef ref;
  if (findvar(var, &ref, NVARNAME + 1, SCOPE_GLOBAL) != TRUE) return no_such_variable(var);

  // A pattern variable takes a pattern's length and a character more, so that a longer
  // one is seen and refused; the others keep the length of a value.
  char value[NPAT + 8];
  // The kind must be tested first: for a user variable, index is a slot number and could happen to
  // equal EV_search.
  bool pattern = ref.kind == TOKEN_ENVIRONMENT && (ref.index == EV_search || ref.index == EV_replace);
  value[0] = '\0';
  // A numeric argument is the value itself, and no question is asked: with an argument of 5 the
  // variable gets "5".
  if (f) {
    copy_field(value, int_asc(n));
  } else if (mlreply("Value: ", value, pattern ? static_cast<int>(sizeof value) : NVALUE) == ABORT) {
    // Only an abort leaves the variable untouched. Any other reply is assigned, including an empty
    // one, for which value was emptied beforehand.
    return ABORT;
  }
  status = svar(&ref, value);
  // For %x set to 5 this shows "(((%x <- 5)))".
  if (debugging(var)) status = debug_show(std::string("(((") + var + " <- " + value + ")))", status);
  return status;
}

int global_var(int f, int n) { return declare("Global variable to declare: ", SCOPE_GLOBAL, "(((Globally declare "); }

// In a macro the variable goes into the frame pushed for the run, whose capacity scan_loops worked
// out beforehand by counting the lines that begin with "local".
int local_var(int f, int n) { return declare("Local variable to declare: ", SCOPE_LOCAL, "(((Locally declare "); }

int dispvar(int f, int n) {
  char var[NVARNAME + 1];
  int status = read_varname("Variable to display: ", var);
  if (status != TRUE) return status;
  VariableRef ref;
  if (findvar(var, &ref, NVARNAME + 1, SCOPE_LOOKUP) != TRUE) return no_such_variable(var);
  // The value is copied into text before mlforce runs, because $lastmesg, for one, is returned as
  // a pointer to the message buffer itself.
  std::string text = std::string(var) + " = " + value_of(ref);
  mlforce(text.c_str());
  update(TRUE);
  return TRUE;
}

int desvars(int f, int n) {
  // The same buffer serves every listing, so bclear must empty the previous one before new lines
  // are added.
  Buffer* bp = bfind("Variable list", TRUE, BUF_INVISIBLE);
  if (bp == nullptr || bclear(bp) != TRUE) {
    mlwrite("Can not display variable list");
    return FALSE;
  }
  mlwrite("[Building variable list]");
  // The list is filled before its window opens, so $cbufname, $curline and the like describe the
  // place the command was called from, not the listing.
  if (fill_variable_list(bp) != TRUE) return FALSE;
  wpopup(bp);
  mlerase();
  return TRUE;
}
