// Buffer names made from file names.
#include <cstring>
#include <string>
#include <unordered_map>

#include "base/bounded.h"
#include "base/globals.h"
#include "files/filecmds.h"
#include "text/buffer.h"
#include "text/charset.h"

const char* makename(char* bname, const char* fname) {
  const char* base = std::strrchr(fname, '/');
  base = base != nullptr ? base + 1 : fname;
  int i = 0;
  for (; i < NBUFN - 1 && base[i] != '\0' && base[i] != ';'; ++i) bname[i] = base[i];
  // A name cut for length ends before a character that does not fit whole.
  if (i == NBUFN - 1 && base[i] != '\0' && base[i] != ';')
    i = char_start_at(base, static_cast<int>(std::strlen(base)), i);
  bname[i] = '\0';
  return base;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A name that has no room left counts up in place, carrying into the characters before
// its last, so that every step still gives a name not tried before.
bool count_up_in_place(char* name, int len) {
  int i = len - 1;
  if (!is_digit(name[i])) {
    name[i] = '0';
    return true;
  }
  while (i >= 0 && name[i] == '9') name[i--] = '0';
  if (i < 0) return false;  // every name of this length is taken
  name[i] = is_digit(name[i]) ? static_cast<char>(name[i] + 1) : '1';
  return true;
}

// The name after `name` in the walk to a free one; false when there is none.
bool next_name(char* name) {
  int len = static_cast<int>(std::strlen(name));
  char last = len > 0 ? name[len - 1] : '\0';
  if (len > 0 && last >= '0' && last <= '8') {
    ++name[len - 1];
  } else if (len < NBUFN - 1) {
    name[len] = '0';
    name[len + 1] = '\0';
  } else {
    return count_up_in_place(name, len);
  }
  return true;
}

// For each name a walk started from, the name it ended on. Every name before that one
// was taken then, and stays taken until a buffer goes or is renamed (unqname_forget),
// so the next walk from the same name starts there: many files of one base name cost
// one step each instead of a walk past all the others.
std::unordered_map<std::string, std::string> walked_to;

}  // namespace

void unqname(char* name) {
  if (bfind(name, FALSE, 0) == nullptr) return;
  std::string start = name;
  auto known = walked_to.find(start);
  if (known != walked_to.end()) bytecopy(name, known->second.c_str(), NBUFN - 1);
  while (bfind(name, FALSE, 0) != nullptr)
    if (!next_name(name)) break;
  walked_to[start] = name;
}

void unqname_forget() { walked_to.clear(); }
