// Reading names with completion, the completion lists, the search-style prompt and the
// visible echo of a text.
#include "input/complete.h"

#include <pwd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/bounded.h"
#include "input/keyread.h"
#include "input/kbdmacro.h"
#include "base/globals.h"
#include "base/upcalls.h"
#include "display/display.h"
#include "display/message.h"
#include "base/keycode.h"
#include "input/prompt.h"
#include "platform/filelist.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"
#include "text/buffer.h"
#include "text/charset.h"

namespace {

constexpr int NAME_ANSWER = 128;   // command and buffer names
constexpr int FILE_ANSWER = 256;   // file names
constexpr int COMPLETE_LIMIT = 128;  // completers do nothing from this length on
constexpr int FILE_GROW_LIMIT = 126;  // a file completion stops short of 127 characters
constexpr int DEFAULT_LIMIT = 64;     // column where mlprompt's default is cut off
constexpr const char* LIST_BUFFER = "[Completion list]";

// The answer of every completing prompt lives here until the next one.
char cbuf[NCOMPLETE];

void echo_flushed(int c) {
  echochar(c);
  term.op_flush();
}

// Columns the echo of s[0..len) took: under UTF-8 a character's width, else a column a byte.
int echoed_width(const char* s, int len) { return utf8_text() ? text_column(s, len, len, 0, false) : len; }

// Blanks the last `count` columns of the message line, leaving the cursor where they began.
void unecho_columns(int count) {
  for (; count > 0 && ttcol > 0; --count) {
    int col = ttcol - 1;
    movecursor(term.last_row, col);
    echochar(' ');
    movecursor(term.last_row, col);
  }
  term.op_flush();
}

// The three prompt forms; `typed` follows the prompt when it is shown again.
void write_prompt(const char* prompt, const char* defval, int kind, const char* typed) {
  if (!discmd) {
    movecursor(term.last_row, 0);
    return;
  }
  if (prompt == nullptr) {
    if (typed[0] != '\0') mlwrite("%s", typed);
  } else if (kind == CMP_COMMAND) {
    mlwrite("%s%s", prompt, typed);
  } else if (defval != nullptr) {
    mlwrite("%s[%s]: %s", prompt, defval, typed);
  } else {
    mlwrite("%s: %s", prompt, typed);
  }
}

bool starts_with(const char* candidate, const char* name, int cpos) {
  return std::strncmp(candidate, name, static_cast<std::size_t>(cpos)) == 0;
}

// Candidate walks in the order the lists use: each calls fn(name) for every candidate.
template <typename Fn>
void each_command(Fn&& fn) {
  for (int i = 0; *upcalls.namval(i) != '\0'; ++i) fn(upcalls.namval(i));
}

template <typename Fn>
void each_buffer(Fn&& fn) {
  for (Buffer* bp = bheadp; bp != nullptr; bp = bp->next) fn(bp->name);
}

// `pattern` must end in a NUL; the listing is of its directory part.
template <typename Fn>
void each_file(const char* pattern, Fn&& fn) {
  for (const char* path = getffile(pattern); path != nullptr; path = getnfile()) fn(path);
}

// Extends the text one character at a time while every candidate that begins with it
// agrees on the next character.
template <typename Walk>
void extend_while_unique(char* name, int* cpos, Walk&& walk) {
  if (*cpos == 0 || *cpos >= COMPLETE_LIMIT) return;
  for (bool first_pass = true;; first_pass = false) {
    int pos = *cpos;
    const char* first = nullptr;
    bool differ = false;
    walk([&](const char* candidate) {
      if (differ || !starts_with(candidate, name, pos)) return;
      if (first == nullptr)
        first = candidate;
      else if (candidate[pos] != first[pos])
        differ = true;
    });
    if (first == nullptr) {
      if (first_pass) term.op_beep();
      return;
    }
    if (differ) return;
    char c = first[pos];
    name[(*cpos)++] = c;
    if (c == '\0') return;  // the whole name: a unique complete match
    name[*cpos] = '\0';
    echo_flushed(static_cast<unsigned char>(c));
    if (*cpos >= COMPLETE_LIMIT) return;
  }
}

template <typename Walk>
void show_candidates(const char* name, int cpos, Walk&& walk) {
  Buffer* bp = bfind(LIST_BUFFER, TRUE, BUF_INVISIBLE);
  if (bp == nullptr || upcalls.bclear(bp) != TRUE) {
    ctrlg(FALSE, 0);
    term.op_flush();
    return;
  }
  bool room_left = true;
  walk([&](const char* candidate) {
    if (room_left && starts_with(candidate, name, cpos)) room_left = addline(bp, candidate) == TRUE;
  });
  upcalls.wpopup(bp);
}

void run_completer(int kind, char* name, int* cpos) {
  if (kind == CMP_BUFFER)
    comp_buffer(name, cpos);
  else if (kind == CMP_COMMAND)
    comp_command(name, cpos);
  else
    comp_file(name, cpos);
}

void run_list(int kind, const char* name, int cpos) {
  if (kind == CMP_BUFFER)
    clist_buffer(name, cpos);
  else if (kind == CMP_COMMAND)
    clist_command(name, cpos);
  else
    clist_file(name, cpos);
}

void append_text(char* dest, int& len, const char* src, int cap) {
  for (; *src != '\0' && len < cap; ++src) dest[len++] = *src;
  dest[len] = '\0';
}

// The home directory a "~user" prefix stands for; an unknown user is guessed to live
// beside $HOME.
void home_of(const char* user, const char* home, char* text, int& len, int cap) {
  if (user[0] != '\0') {
    if (const passwd* pw = getpwnam(user)) {
      append_text(text, len, pw->pw_dir, cap);
      return;
    }
  }
  append_text(text, len, home, cap);
  if (user[0] == '\0') return;
  while (len > 0 && text[len - 1] != '/') --len;
  text[len] = '\0';
  append_text(text, len, user, cap);
}

// A "/" typed after "~user" or "$VAR" replaces the text by the directory it names; false
// when "/" is an ordinary character here.
bool expand_start(char* name, int* cpos, int maxlen) {
  char text[NCOMPLETE];
  int len = 0;
  name[*cpos] = '\0';
  const char* home = std::getenv("HOME");
  if (*cpos >= 1 && name[0] == '~' && home != nullptr) {
    home_of(name + 1, home, text, len, maxlen);
  } else if (*cpos >= 2 && name[0] == '$') {
    const char* value = std::getenv(name + 1);
    append_text(text, len, value != nullptr ? value : "", maxlen);
  } else {
    return false;
  }
  // Like the shell, an empty expansion followed by "/" is the root.
  if (len == 0 || text[len - 1] != '/') append_text(text, len, "/", maxlen);

  unecho_columns(echoed_width(name, *cpos));
  std::memcpy(name, text, static_cast<std::size_t>(len) + 1);
  *cpos = len;
  for (int i = 0; i < len; ++i) echochar(static_cast<unsigned char>(text[i]));
  term.op_flush();
  return true;
}

// A paste adds to the name what typing would: its printable characters, up to its first
// line end and the answer's limit.
void take_pasted_name(int& cpos, int maxlen) {
  std::string text = take_paste();
  WholeCharacters whole;
  for (char pc : paste_first_line(text)) {
    auto c = static_cast<unsigned char>(pc);
    if (c <= ' ' || !whole.admit(c, cpos, maxlen)) continue;
    cbuf[cpos++] = static_cast<char>(c);
    echochar(c);
  }
  term.op_flush();
}

const char* ask_command(const char* prompt) { return complete(prompt, nullptr, CMP_COMMAND, NAME_ANSWER); }

}  // namespace

const char* complete(const char* prompt, const char* defval, int kind, int maxlen) {
  maxlen = std::clamp(maxlen, 0, NCOMPLETE - 1);
  // From a command line the next argument is the answer, without completion.
  if (clexec) return upcalls.cmdline_arg(cbuf, maxlen + 1) == TRUE ? cbuf : nullptr;
  int cpos = 0;
  WholeCharacters typed;
  cbuf[0] = '\0';
  echo_reset();
  write_prompt(prompt, defval, kind, cbuf);

  PromptInput shown(cbuf, &cpos);
  for (;;) {
    int key = get_key_or_paste();
    if (key == PASTE_KEY) {
      take_pasted_name(cpos, maxlen);
      continue;
    }
    if (key & (KEY_MOUSE | KEY_FUNC)) continue;
    int c = ectoc(key);

    if (c == '\n' || c == '\r') {
      if (defval != nullptr && cpos == 0) return defval;
      cbuf[cpos] = '\0';
      return cbuf;
    }
    if (key == abortc) {
      ctrlg(FALSE, 0);
      term.op_flush();
      return nullptr;
    }
    if (c == 0x7F || c == 0x08) {
      if (cpos > 0) {
        int start = prev_char(cbuf, cpos, cpos);  // a whole character
        unecho_columns(echoed_width(cbuf + start, cpos - start));
        cpos = start;
      }
      continue;
    }
    if (c == 0x15) {  // ^U
      unecho_columns(echoed_width(cbuf, cpos));
      cpos = 0;
      continue;
    }

    cbuf[cpos] = '\0';
    bool complete_key = c == ' ' || c == '\t' || key == sterm;
    if (complete_key) {
      run_completer(kind, cbuf, &cpos);
      if (cpos > 0 && cbuf[cpos - 1] == '\0') return cbuf;
    }
    if (complete_key || c == '?') {
      run_list(kind, cbuf, cpos);
      update(TRUE);
      write_prompt(prompt, defval, kind, cbuf);
      continue;
    }
    if (kind == CMP_FILENAME && c == '/' && expand_start(cbuf, &cpos, maxlen)) continue;
    // Printable characters only: a flagged key leaves c above 0xFF.
    if (c > ' ' && c <= 0xFF && typed.admit(c, cpos, maxlen)) {
      cbuf[cpos++] = static_cast<char>(c);
      echo_flushed(c);
    }
  }
}

CommandFunction getname(const char* prompt) {
  const char* name = ask_command(prompt);
  return name != nullptr ? upcalls.fncmatch(name) : nullptr;
}

int getcommand(const char* prompt, CommandFunction* fn) {
  const char* name = ask_command(prompt);
  if (name == nullptr) return ABORT;
  *fn = upcalls.fncmatch(name);
  if (*fn == nullptr) {
    mlwrite("[No such function]");
    return FALSE;
  }
  return TRUE;
}

Buffer* getcbuf(const char* prompt, const char* defval, int createflag) {
  const char* name = complete(prompt, defval, CMP_BUFFER, NAME_ANSWER);
  // No name is no buffer: a buffer must not be created without one.
  if (name == nullptr || name[0] == '\0') return nullptr;
  return bfind(name, createflag, 0);
}

const char* gtfilename(const char* prompt) {
  const char* dflt = curbp != nullptr && curbp->file_name[0] != '\0' ? curbp->file_name : nullptr;
  return complete(prompt, dflt, CMP_FILENAME, FILE_ANSWER);
}

void comp_command(char* name, int* cpos) { extend_while_unique(name, cpos, [](auto&& fn) { each_command(fn); }); }

void comp_buffer(char* name, int* cpos) { extend_while_unique(name, cpos, [](auto&& fn) { each_buffer(fn); }); }

void comp_file(char* name, int* cpos) {
  int pos = *cpos;
  if (pos == 0 || pos >= COMPLETE_LIMIT) return;
  name[pos] = '\0';
  char first[NFILEN];
  int common = 0;  // length of the beginning every match shares
  int matches = 0;
  each_file(name, [&](const char* path) {
    if (!starts_with(path, name, pos)) return;
    if (matches++ == 0) {
      bytecopy(first, path, NFILEN - 1);
      common = static_cast<int>(std::strlen(first));
      return;
    }
    int k = pos;
    while (k < common && first[k] == path[k]) ++k;
    common = k;
  });
  if (matches == 0) {
    term.op_beep();
    return;
  }
  int whole = static_cast<int>(std::strlen(first));
  int grow_to = std::min(common, FILE_GROW_LIMIT);
  for (int k = pos; k < grow_to; ++k) {
    name[k] = first[k];
    echochar(static_cast<unsigned char>(first[k]));
  }
  term.op_flush();
  *cpos = std::max(pos, grow_to);
  // One plain file is complete; one directory is not, so that its contents are listed.
  if (matches == 1 && *cpos == whole && first[whole - 1] != '/') {
    name[(*cpos)++] = '\0';
    return;
  }
  name[*cpos] = '\0';
}

void clist_command(const char* name, int cpos) { show_candidates(name, cpos, [](auto&& fn) { each_command(fn); }); }

void clist_buffer(const char* name, int cpos) { show_candidates(name, cpos, [](auto&& fn) { each_buffer(fn); }); }

void clist_file(const char* name, int cpos) {
  char pattern[NCOMPLETE];
  bytecopy(pattern, name, std::min(cpos, NCOMPLETE - 1));
  show_candidates(pattern, cpos, [&](auto&& fn) { each_file(pattern, fn); });
}

int mlprompt(const char* prompt, const char* dflt, int iterm) {
  if (!discmd) return 0;
  mlwrite("%s", prompt);
  if (dflt != nullptr && dflt[0] != '\0') {
    mlputs("[");
    echostring(dflt, ttcol, DEFAULT_LIMIT);
    mlputs("]");
  }
  char keytext[NKEYTEXT];
  const char* tname = iterm == (KEY_CTRL | 'M')   ? "NL"
                      : iterm == (KEY_CTRL | '[') ? "META"
                                                  : cmdstr(iterm, keytext);
  mlputs("<");
  mlputs(tname);
  mlputs(">: ");
  term.op_flush();
  return ttcol;
}

int echostring(const char* text, int col, int maxcol) {
  for (const char* p = text; *p != '\0'; ++p) {
    movecursor(term.last_row, col);
    if (col >= maxcol) {
      echochar('$');
      ++col;
      break;
    }
    col += echochar(static_cast<unsigned char>(*p));
  }
  movecursor(term.last_row, col);
  return col;
}
