// Key codes and their text form.
#include "base/keycode.h"

#include "base/chartab.h"

namespace {

// The prefixes in the one order both directions use.
struct KeyPrefix {
  int flag;
  char text[3];
};
constexpr KeyPrefix prefixes[] = {{KEY_CTLX, "^X"}, {KEY_ALT, "A-"},  {KEY_SHIFT, "S-"},
                                  {KEY_MOUSE, "MS"}, {KEY_META, "M-"}, {KEY_FUNC, "FN"}};

bool is_control(int c) { return c < 0x20 || c == 0x7F; }

}  // namespace

char* cmdstr(int c, char* seq) {
  char* out = seq;
  for (const KeyPrefix& p : prefixes) {
    if (c & p.flag) {
      *out++ = p.text[0];
      *out++ = p.text[1];
    }
  }
  if (c & KEY_CTRL) *out++ = '^';
  int ch = c & 0xFF;
  // Control-space alone reads "^@"; under another flag the space stays (M-^ then a space).
  if ((c & ~0xFF) == KEY_CTRL && ch == ' ') ch = '@';
  *out++ = static_cast<char>(ch);
  *out = '\0';
  return seq;
}

int stock(char* keyname) {
  char* cp = keyname;
  int flags = 0;
  // "^X" alone is the control key ^X, not the prefix.
  if (cp[0] == '^' && cp[1] == 'X' && cp[2] != '\0') {
    flags |= KEY_CTLX;
    cp += 2;
  }
  for (const KeyPrefix& p : prefixes) {
    if (p.flag != KEY_CTLX && cp[0] == p.text[0] && cp[1] == p.text[1]) {
      flags |= p.flag;
      cp += 2;
    }
  }
  if (cp[0] == '^' && cp[1] != '\0') {
    flags |= KEY_CTRL;
    ++cp;
    if (*cp == '@') *cp = ' ';
  }
  int ch = static_cast<unsigned char>(*cp);
  // A raw control character (or DEL) in the text is stored in its canonical caret form.
  if (ch != 0 && is_control(ch)) {
    flags |= KEY_CTRL;
    ch ^= 0x40;
    *cp = static_cast<char>(ch);
  }
  if (!(flags & (KEY_FUNC | KEY_MOUSE | KEY_SHIFT | KEY_ALT)) && (flags & (KEY_META | KEY_CTLX)))
    ch = upperc(ch);
  return flags | ch;
}

int ctoec(int c) {
  if (c == 0) return KEY_CTRL | ' ';
  if (c > 0 && is_control(c)) return KEY_CTRL | (c ^ 0x40);
  return c;
}

int ectoc(int c) {
  if (c == (KEY_CTRL | ' ')) return 0;
  if (c & KEY_CTRL) c = (c & ~KEY_CTRL) ^ 0x40;
  if (c & KEY_FUNC) c &= 0xFF;
  return c;
}
