// The grammar of the escape sequences terminals send: control sequences (ESC [), single
// shifts (ESC O) and the string forms (ESC ] P _ ^ X, ended by ST or BEL), read one byte
// at a time, and the keys that the common ones stand for. Holds no editor state.
#pragma once
#include <string>

enum SeqStep {
  SEQ_MORE,   // the byte belongs to the sequence; more must follow
  SEQ_DONE,   // the sequence ended with this byte
  SEQ_STRAY,  // the byte cannot be part of it: the sequence ends before the byte
};

enum SeqKind { SEQ_NONE, SEQ_CSI, SEQ_SS3, SEQ_STRING };

// Reads the bytes after an ESC.
class KeySeqParser {
 public:
  SeqStep feed(unsigned char b);
  SeqKind kind() const { return kind_; }
  // The parameter and intermediate bytes as far as they were kept, and the final byte.
  const std::string& body() const { return body_; }
  unsigned char final_byte() const { return final_; }
  // Longer than any key the terminal sends; such a sequence names no key.
  bool overlong() const { return overlong_; }

 private:
  enum State { AFTER_ESC, IN_CSI, IN_CSI_INTERMEDIATE, IN_SS3, IN_STRING, IN_STRING_ESC };
  static constexpr std::size_t MAX_BODY = 32;
  void keep(unsigned char b);
  State state_ = AFTER_ESC;
  SeqKind kind_ = SEQ_NONE;
  std::string body_;
  unsigned char final_ = 0;
  bool overlong_ = false;
};

// The key code of a whole CSI or SS3 sequence (arrows, Home, End, Insert, Delete, the
// page keys, F1-F12, back-tab, with the xterm modifier parameter folded into the
// editor's Shift, Alt and Control flags); 0 when it names no key.
int decode_key_sequence(const KeySeqParser& seq);

// The key a whole sequence (ESC and all) names when it carries a modifier parameter;
// 0 for any other sequence or string.
int modified_key(const char* sequence);

// The bracketed-paste start marker (ESC [ 200 ~).
bool is_paste_start(const KeySeqParser& seq);
// An SGR mouse report (ESC [ < ... M or m); its bytes after "<" are body() and the final.
bool is_mouse_report(const KeySeqParser& seq);
