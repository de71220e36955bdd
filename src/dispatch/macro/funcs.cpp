// The built-in functions of the macro language, the string and number routines beneath
// them, the random generator, and the function listing.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/bounded.h"
#include "base/chartab.h"
#include "base/globals.h"
#include "base/keycode.h"
#include "commands/abbrev.h"
#include "commands/buffercmds.h"
#include "commands/motion.h"
#include "commands/search.h"
#include "input/keyread.h"
#include "display/message.h"
#include "files/fileio.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/cmdline.h"
#include "base/convert.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/procedure.h"
#include "text/buffer.h"
#include "text/charset.h"
#include "windows/wincmds.h"

// name, argument count; in ascending order of the names.
#define QUILL_FUNCS(X)                                                                        \
  X(abbrev, 1) X(abs, 1) X(add, 2) X(and, 2) X(ascii, 1) X(band, 2) X(bind, 1) X(bnot, 1)     \
  X(bor, 2) X(bxor, 2) X(call, 1) X(cat, 2) X(chr, 1) X(divide, 2) X(env, 1) X(equal, 2)      \
  X(exist, 1) X(find, 1) X(greater, 2) X(group, 1) X(gtc, 0) X(gtk, 0) X(indirect, 1)         \
  X(isnum, 1) X(left, 2) X(length, 1) X(less, 2) X(lower, 1) X(mid, 3) X(mkcol, 1)            \
  X(mkline, 1) X(modulo, 2) X(negate, 1) X(not, 1) X(or, 2) X(reverse, 1) X(right, 2)         \
  X(rnd, 1) X(sequal, 2) X(sgreater, 2) X(sindex, 2) X(sless, 2) X(slower, 2) X(subtract, 2)  \
  X(supper, 2) X(times, 2) X(trim, 1) X(true, 1) X(upper, 1) X(xlate, 3)

#define QUILL_FUNC_ENTRY(name, args) {#name, args},
const UserFunction funcs[NUM_FUNCS] = {QUILL_FUNCS(QUILL_FUNC_ENTRY)};
#undef QUILL_FUNC_ENTRY

namespace {

#define QUILL_FUNC_ENUM(name, args) UF_##name,
enum Function { QUILL_FUNCS(QUILL_FUNC_ENUM) UF_COUNT };
#undef QUILL_FUNC_ENUM
static_assert(UF_COUNT == NUM_FUNCS, "the function table has 50 entries");

constexpr const char* errorm = "ERROR";

// Arithmetic wraps around in 32 bits instead of overflowing.
int wrap(long long v) { return static_cast<int>(static_cast<unsigned int>(v)); }

// Truncating division and its remainder. The one quotient that does not fit,
// INT_MIN / -1, wraps to INT_MIN (its remainder is 0).
int quotient(int a, int b) { return b == -1 ? wrap(-static_cast<long long>(a)) : a / b; }
int remainder_of(int a, int b) { return b == -1 ? 0 : a % b; }

const char* division_by_zero() {
  mlwrite("%%Division by Zero is illegal");
  return errorm;
}

// The equality of searches: case is ignored unless the current buffer is in EXACT mode.
bool same_char(int a, int b) {
  if (curbp != nullptr && (curbp->modes & MODE_EXACT)) return a == b;
  return upperc(a) == upperc(b);
}

// The mark's line and offset, or null with the message.
Line* mark_of(int n, int32_t* offset) {
  if (n < 0 || n >= MARK_COUNT || curwp->mark_line[n] == nullptr) {
    mlwrite("No mark %d in this window", n);
    return nullptr;
  }
  *offset = curwp->mark_offset[n];
  return curwp->mark_line[n];
}

// Runs a stored procedure for &call; the calling line's remaining tokens survive it.
const char* call_procedure(const char* name) {
  Buffer* bp = find_procedure(name);
  if (bp == nullptr) return nullptr;
  const char* saved_str = execstr;
  int saved_clexec = clexec;
  dobuf(bp);
  execstr = saved_str;
  clexec = saved_clexec;
  return rval;
}

char result[NVALUE];  // the result of the last call

// The string functions count characters: one a byte, or under UTF-8 one a character.
// Byte offset of the character `count` characters into s; a count of 0 or less stays.
int char_offset(const char* s, int len, int count) {
  if (count <= 0) return count;
  int pos = 0;
  for (; count > 0 && pos < len; --count) pos = next_char(s, len, pos);
  return pos;
}

// &reverse: the characters in the other order, each keeping its own bytes.
char* reverse_chars(char* s, int len) {
  if (!utf8_text()) return strrev(s);
  std::string out;
  for (int end = len; end > 0;) {
    int start = prev_char(s, len, end);
    out.append(s + start, end - start);
    end = start;
  }
  std::memcpy(s, out.data(), out.size());
  return s;
}

// &chr: a code point's character (code_bytes).
const char* put_code(int code) {
  result[code_bytes(code, result)] = '\0';
  return result;
}

const char* put(const char* text) { return bytecopy(result, text, NVALUE - 1); }
const char* put_int(int v) { return put(int_asc(v)); }
const char* put_flag(bool v) { return ltos(v ? TRUE : FALSE); }

const char* evaluate(int fnum, char* a, char* b, char* c) {
  int ia = asc_int(a);
  int ib = asc_int(b);
  int alen = static_cast<int>(std::strlen(a));
  switch (static_cast<Function>(fnum)) {
    case UF_abbrev: {
      const char* value = ab_lookup(a);
      return put(value != nullptr ? value : "");
    }
    case UF_abs: return put_int(absv(ia));
    case UF_add: return put_int(wrap(static_cast<long long>(ia) + ib));
    case UF_and: return put_flag(stol(a) && stol(b));
    case UF_ascii: return put_int(a[0] == '\0' ? 0 : code_at(a, alen, 0));
    case UF_band: return put_int(ia & ib);
    case UF_bind: return put(transbind(a));
    case UF_bnot: return put_int(~ia);
    case UF_bor: return put_int(ia | ib);
    case UF_bxor: return put_int(ia ^ ib);
    case UF_call: {
      const char* value = call_procedure(a);
      return value != nullptr ? put(value) : errorm;
    }
    case UF_cat: {
      std::size_t len = std::strlen(a);
      bytecopy(result, a, NVALUE - 1);
      bytecopy(result + len, b, NVALUE - 1 - static_cast<int>(len));
      return result;
    }
    case UF_chr: return put_code(ia);
    case UF_divide: return ib == 0 ? division_by_zero() : put_int(quotient(ia, ib));
    case UF_env: return put(fixnull(std::getenv(a)));
    case UF_equal: return put_flag(ia == ib);
    case UF_exist: return put_flag(fexist(a) == TRUE);
    case UF_find: return put(fixnull(flook(a, TRUE)));
    case UF_greater: return put_flag(ia > ib);
    case UF_group:
      if (ia < 0 || ia > 9) return errorm;
      return put(group_text(ia));
    case UF_gtc: {
      char text[NKEYTEXT];
      return put(cmdstr(getcmd(), text));
    }
    case UF_gtk:
      result[0] = static_cast<char>(tgetc());
      result[1] = '\0';
      return result;
    case UF_indirect: {
      const char* value = getval(a);
      return value != nullptr ? put(value) : errorm;
    }
    case UF_isnum: return put_flag(is_num(a) == TRUE);
    case UF_left: return bytecopy(result, a, char_offset(a, alen, ib));
    case UF_length: return put_int(char_count(a, alen));
    case UF_less: return put_flag(ia < ib);
    case UF_lower: return put(mklower(a));
    case UF_mid: {
      if (alen == 0) return put("");
      int chars = char_count(a, alen);
      int start = char_offset(a, alen, (ib < 1 ? 1 : ib > chars ? chars : ib) - 1);
      return bytecopy(result, a + start, char_offset(a + start, alen - start, asc_int(c)));
    }
    case UF_mkcol: {
      int32_t offset;
      Line* lp = mark_of(ia, &offset);
      return lp != nullptr ? put_int(findcol(lp, offset)) : put("-1");
    }
    case UF_mkline: {
      int32_t offset;
      Line* lp = mark_of(ia, &offset);
      return lp != nullptr ? put_int(getlinenum(curbp, lp)) : put("0");
    }
    case UF_modulo: return ib == 0 ? division_by_zero() : put_int(remainder_of(ia, ib));
    case UF_negate: return put_int(wrap(-static_cast<long long>(ia)));
    case UF_not: return put_flag(!stol(a));
    case UF_or: return put_flag(stol(a) || stol(b));
    case UF_reverse: return put(reverse_chars(a, alen));
    case UF_right: {
      int chars = char_count(a, alen);
      int count = ib < 0 ? 0 : ib > chars ? chars : ib;
      return put(a + char_offset(a, alen, chars - count));
    }
    case UF_rnd: {
      int range = absv(ia);
      if (range == 0) return division_by_zero();
      return put_int(ernd() % range + 1);
    }
    case UF_sequal: return put_flag(std::strcmp(a, b) == 0);
    case UF_sgreater: return put_flag(std::strcmp(a, b) > 0);
    case UF_sindex: return put_int(sindex(a, b));
    case UF_sless: return put_flag(std::strcmp(a, b) < 0);
    case UF_slower:
      setlower(a, b);
      return "";
    case UF_subtract: return put_int(wrap(static_cast<long long>(ia) - ib));
    case UF_supper:
      setupper(a, b);
      return "";
    case UF_times: return put_int(wrap(static_cast<long long>(ia) * ib));
    case UF_trim: return put(trimstr(a));
    case UF_true: return put_flag(ia == 42);
    case UF_upper: return put(mkupper(a));
    case UF_xlate: return put(xlat(a, b, c));
    case UF_COUNT: break;
  }
  return errorm;
}

}  // namespace

const char* funval(int i) { return funcs[i].name; }

const char* gtfun(char* fname) {
  mklower(fname);
  int fnum = binary(fname, funval, NUM_FUNCS, 3);
  if (fnum < 0) {
    mlwrite("%%No such function as '%s'", fname);
    return errorm;
  }
  char arg[3][NTOKEN];
  for (auto& a : arg) a[0] = '\0';
  for (int i = 0; i < funcs[fnum].arguments; ++i)
    if (macarg(arg[i]) != TRUE) return errorm;
  return evaluate(fnum, arg[0], arg[1], arg[2]);
}

// ---- routines

int absv(int x) {
  if (x == INT_MIN) return INT_MAX;  // the one magnitude an int cannot hold
  return x < 0 ? -x : x;
}

// Park and Miller's minimal standard generator, by Schrage's method so that no
// intermediate product overflows.
int ernd() {
  int hi = seed / 127773;
  int lo = seed % 127773;
  int test = 16807 * lo - 2836 * hi;
  if (test <= 0) test += 2147483647;
  seed = test;
  return seed;
}

int sindex(const char* source, const char* pattern) {
  std::string text(source), sought(pattern);
  if (!utf8_text()) {
    for (int pos = 0; source[pos] != '\0'; ++pos) {
      int i = 0;
      while (pattern[i] != '\0' && source[pos + i] != '\0' &&
             same_char(static_cast<unsigned char>(source[pos + i]), static_cast<unsigned char>(pattern[i])))
        ++i;
      if (pattern[i] == '\0') return pos + 1;
    }
    return 0;
  }
  // A case change keeps every length, so the folded texts match where the texts do.
  if (curbp == nullptr || !(curbp->modes & MODE_EXACT)) {
    change_case_text(text.data(), static_cast<int>(text.size()), true);
    change_case_text(sought.data(), static_cast<int>(sought.size()), true);
  }
  int len = static_cast<int>(text.size());
  if (sought.empty()) return len > 0 ? 1 : 0;
  int index = 1;
  for (int pos = 0; pos < len; pos = next_char(text.data(), len, pos), ++index) {
    if (text.compare(pos, sought.size(), sought) != 0) continue;
    int end = pos + static_cast<int>(sought.size());
    // The match must end where a character does, not inside one.
    if (end == len || next_char(text.data(), len, prev_char(text.data(), len, end)) == end) return index;
  }
  return 0;
}

// A character found in lookup becomes the one at the same place in trans; one whose
// place lies beyond the end of trans is dropped.
char* xlat(char* source, const char* lookup, const char* trans) {
  if (!utf8_text()) {
    std::size_t translen = std::strlen(trans);
    char* out = source;
    for (char* sp = source; *sp != '\0'; ++sp) {
      const char* hit = std::strchr(lookup, *sp);
      if (hit == nullptr) {
        *out++ = *sp;
      } else if (static_cast<std::size_t>(hit - lookup) < translen) {
        *out++ = trans[hit - lookup];
      }
    }
    *out = '\0';
    return source;
  }
  // By characters. A replacement may be longer in bytes than what it replaces: the
  // result is cut, at a character, to what a value holds.
  auto chars_of = [](const char* s) {
    std::vector<std::string> out;
    int len = static_cast<int>(std::strlen(s));
    for (int pos = 0; pos < len;) {
      int next = next_char(s, len, pos);
      out.emplace_back(s + pos, next - pos);
      pos = next;
    }
    return out;
  };
  std::vector<std::string> from = chars_of(lookup), to = chars_of(trans), text = chars_of(source);
  std::string out;
  for (const std::string& ch : text) {
    auto hit = std::find(from.begin(), from.end(), ch);
    const std::string* put_ch = &ch;
    if (hit != from.end()) {
      if (static_cast<std::size_t>(hit - from.begin()) >= to.size()) continue;
      put_ch = &to[hit - from.begin()];
    }
    if (out.size() + put_ch->size() > static_cast<std::size_t>(NTOKEN - 1)) break;
    out += *put_ch;
  }
  std::memcpy(source, out.c_str(), out.size() + 1);
  return source;
}

char* trimstr(char* s) {
  std::size_t len = std::strlen(s);
  while (len > 0 && (s[len - 1] == ' ' || s[len - 1] == '\t')) --len;
  s[len] = '\0';
  return s;
}

char* mkupper(char* s) {
  change_case_text(s, static_cast<int>(std::strlen(s)), true);
  return s;
}

char* mklower(char* s) {
  change_case_text(s, static_cast<int>(std::strlen(s)), false);
  return s;
}

int is_num(const char* st) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (blank(*st)) ++st;
  if (*st == '+' || *st == '-') ++st;
  bool point = false;
  while ((*st >= '0' && *st <= '9') || (*st == '.' && !point)) {
    if (*st == '.') point = true;
    ++st;
  }
  while (blank(*st)) ++st;
  return *st == '\0' ? TRUE : FALSE;
}

// ---- describe-functions

int desfunc(int f, int n) {
  Buffer* bp = bfind("Function list", TRUE, BUF_INVISIBLE);
  if (bp == nullptr || bclear(bp) != TRUE) {
    mlwrite("Can not display function list");
    return FALSE;
  }
  mlwrite("[Building function list]");
  for (const UserFunction& fn : funcs) {
    char line[NVALUE];
    line[0] = '&';
    bytecopy(line + 1, fn.name, NVALUE - 2);
    if (addline(bp, line) != TRUE) return FALSE;
  }
  if (addline(bp, "") != TRUE) return FALSE;
  wpopup(bp);
  mlerase();
  return TRUE;
}
