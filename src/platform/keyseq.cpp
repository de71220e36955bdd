// Escape-sequence grammar and the keys of the common sequences.
#include "platform/keyseq.h"

#include "base/keycode.h"

namespace {

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool opens_string(unsigned char b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

constexpr unsigned char BEL = 0x07;
constexpr unsigned char ESC = 0x1B;

constexpr int FN = KEY_FUNC;
// F11 and F12 carry the shift flag, as the termcap key table gives them.
constexpr int F11 = KEY_SHIFT | FN | '1', F12 = KEY_SHIFT | FN | '2';
constexpr int BACK_TAB = KEY_SHIFT | KEY_CTRL | 'i';

// The keys of ESC [ n ~ by n.
int tilde_key(int n) {
  switch (n) {
    case 1: case 7: return FN | '<';
    case 2: return FN | 'C';
    case 3: return FN | 'D';
    case 4: case 8: return FN | '>';
    case 5: return FN | 'Z';
    case 6: return FN | 'V';
    case 11: case 12: case 13: case 14: case 15: return FN | ('1' + n - 11);
    case 17: case 18: case 19: case 20: return FN | ('6' + n - 17);
    case 21: return FN | '0';
    case 23: return F11;
    case 24: return F12;
    default: return 0;
  }
}

// The keys of ESC [ 1 ; m X and ESC O X by their final byte X.
int letter_key(unsigned char final) {
  switch (final) {
    case 'A': return FN | 'P';
    case 'B': return FN | 'N';
    case 'C': return FN | 'F';
    case 'D': return FN | 'B';
    case 'H': return FN | '<';
    case 'F': return FN | '>';
    case 'P': case 'Q': case 'R': case 'S': return FN | ('1' + final - 'P');
    default: return 0;
  }
}

// Up to two decimal parameters separated by ";"; false for any other form (private
// markers, sub-parameters, more fields, absurd values). An empty field is 1 (xterm sends
// "ESC O 5 A" and "ESC [ ; 5 A" too).
bool two_numbers(const std::string& body, int& first, int& second) {
  int fields[2] = {-1, -1};
  int field = 0;
  for (char ch : body) {
    if (ch == ';') {
      if (++field > 1) return false;
      continue;
    }
    if (ch < '0' || ch > '9') return false;
    int& f = fields[field];
    f = (f < 0 ? 0 : f) * 10 + (ch - '0');
    if (f > 999) return false;
  }
  first = fields[0] < 0 ? 1 : fields[0];
  second = fields[1] < 0 ? 1 : fields[1];
  return true;
}

// xterm's modifier parameter is 1 plus a bit set: Shift 1, Alt 2, Control 4, Meta 8
// (taken as Alt).
int modifier_flags(int m) {
  if (m < 1 || m > 16) return -1;
  int bits = m - 1, flags = 0;
  if (bits & 1) flags |= KEY_SHIFT;
  if (bits & (2 | 8)) flags |= KEY_ALT;
  if (bits & 4) flags |= KEY_CTRL;
  return flags;
}

}  // namespace

void KeySeqParser::keep(unsigned char b) {
  if (body_.size() < MAX_BODY)
    body_.push_back(static_cast<char>(b));
  else
    overlong_ = true;
}

SeqStep KeySeqParser::feed(unsigned char b) {
  switch (state_) {
    case AFTER_ESC:
      if (b == '[') {
        kind_ = SEQ_CSI;
        state_ = IN_CSI;
      } else if (b == 'O') {
        kind_ = SEQ_SS3;
        state_ = IN_SS3;
      } else if (opens_string(b)) {
        kind_ = SEQ_STRING;
        state_ = IN_STRING;
      } else {
        return SEQ_STRAY;
      }
      return SEQ_MORE;
    case IN_CSI:
    case IN_SS3:
      if (is_parameter(b)) {
        keep(b);
        return SEQ_MORE;
      }
      [[fallthrough]];
    case IN_CSI_INTERMEDIATE:
      if (is_intermediate(b) && state_ != IN_SS3) {
        keep(b);
        state_ = IN_CSI_INTERMEDIATE;
        return SEQ_MORE;
      }
      if (!is_final(b)) return SEQ_STRAY;
      final_ = b;
      return SEQ_DONE;
    case IN_STRING:
      if (b == BEL) return SEQ_DONE;
      if (b == ESC) state_ = IN_STRING_ESC;
      return SEQ_MORE;
    case IN_STRING_ESC:
      // ESC \ is the string terminator; an ESC before anything else ends the string too,
      // and the byte begins what follows.
      return b == '\\' ? SEQ_DONE : SEQ_STRAY;
  }
  return SEQ_STRAY;
}

int decode_key_sequence(const KeySeqParser& seq) {
  if (seq.overlong() || (seq.kind() != SEQ_CSI && seq.kind() != SEQ_SS3)) return 0;
  int n, m;
  if (!two_numbers(seq.body(), n, m)) return 0;
  int flags = modifier_flags(m);
  if (flags < 0) return 0;
  unsigned char final = seq.final_byte();
  int key = 0;
  if (final == '~' && seq.kind() == SEQ_CSI)
    key = tilde_key(n);
  else if (final == 'Z' && seq.kind() == SEQ_CSI && seq.body().empty())
    key = BACK_TAB;
  else if (n == 1 || (seq.kind() == SEQ_SS3 && seq.body().find(';') == std::string::npos && m == 1))
    key = letter_key(final);
  // "ESC O 5 A": a lone SS3 number is the modifier.
  if (key != 0 && seq.kind() == SEQ_SS3 && !seq.body().empty() && seq.body().find(';') == std::string::npos) {
    flags = modifier_flags(n);
    if (flags < 0) return 0;
  }
  return key == 0 ? 0 : key | flags;
}

int modified_key(const char* sequence) {
  if (sequence == nullptr || sequence[0] != '\x1b') return 0;
  KeySeqParser seq;
  const char* p = sequence + 1;
  SeqStep step = SEQ_MORE;
  while (*p != '\0' && step == SEQ_MORE) step = seq.feed(static_cast<unsigned char>(*p++));
  int n, m;
  if (step != SEQ_DONE || *p != '\0' || !two_numbers(seq.body(), n, m)) return 0;
  bool lone_ss3_number = seq.kind() == SEQ_SS3 && !seq.body().empty() && seq.body().find(';') == std::string::npos;
  if ((lone_ss3_number ? n : m) <= 1) return 0;
  return decode_key_sequence(seq);
}

bool is_paste_start(const KeySeqParser& seq) {
  return seq.kind() == SEQ_CSI && seq.final_byte() == '~' && seq.body() == "200";
}

bool is_mouse_report(const KeySeqParser& seq) {
  return seq.kind() == SEQ_CSI && !seq.overlong() && !seq.body().empty() && seq.body()[0] == '<' &&
         (seq.final_byte() == 'M' || seq.final_byte() == 'm');
}
