// Evaluating tokens, the value conventions, and the user variables in their frames.
#include "dispatch/macro/eval.h"

#include <cstring>

#include "base/bounded.h"
#include "base/globals.h"
#include "display/message.h"
#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "input/prompt.h"
#include "dispatch/macro/cmdline.h"
#include "base/convert.h"
#include "text/buffer.h"
#include "text/killring.h"
#include "text/memory.h"

// Turns macro-language tokens into text values and keeps user variables in a linked stack of
// frames. getval picks a reader by the token's kind, and the readers call getval again for a
// prompt or buffer name, so evaluation is recursive. varinit must come first to lay down the
// global frame; uv_push and uv_pop then work above it. Lookups run from uv_head outward, so an
// inner variable hides an outer one of the same name. Assignment takes two steps: findvar resolves
// a name to a VariableRef, and svar stores through it.
VariableFrame* uv_head = nullptr;
VariableFrame* uv_global = nullptr;

namespace {

constexpr const char* errorm = "ERROR";

// Values nest through function arguments, "#", "@" and procedures called from within
// an expression; a limit keeps a hostile line from exhausting the stack.
constexpr int MAX_EVAL_DEPTH = 200;
int eval_depth = 0;

// Ties the depth count to a scope, so every return path of getval restores it; a copy would
// decrement twice.
struct DepthGuard {
  DepthGuard() { ++eval_depth; }
  ~DepthGuard() { --eval_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

VariableFrame* new_frame(int capacity, Buffer* procedure) {
  if (capacity < 0) capacity = 0;
  auto* frame = static_cast<VariableFrame*>(room(sizeof(VariableFrame)));
  if (frame == nullptr) return nullptr;
  // The extra slot keeps the array non-empty at capacity 0. Searches stop at capacity, so it never
  // holds a variable.
  frame->slots = static_cast<UserVariable*>(room(sizeof(UserVariable) * (static_cast<std::size_t>(capacity) + 1)));
  if (frame->slots == nullptr) {
    release(frame);
    return nullptr;
  }
  frame->next = nullptr;
  frame->capacity = capacity;
  frame->procedure = procedure;
  uv_init(frame);
  return frame;
}

void free_frame(VariableFrame* frame) {
  uv_clean(frame);
  release(frame->slots);
  release(frame);
}

// The slot of a name in one frame, or null.
UserVariable* slot_in(VariableFrame* frame, const char* name) {
  // findvar takes the first free slot, so used slots are contiguous and an empty name ends the
  // search.
  for (int i = 0; i < frame->capacity && frame->slots[i].name[0] != '\0'; ++i)
    if (std::strcmp(frame->slots[i].name, name) == 0) return &frame->slots[i];
  return nullptr;
}

bool found_in(VariableFrame* frame, const char* name, VariableRef* ref) {
  UserVariable* up = slot_in(frame, name);
  if (up == nullptr) return false;
  *ref = VariableRef{TOKEN_VARIABLE, static_cast<int>(up - frame->slots), frame};
  return true;
}

// The next line of a buffer from its read position: "<END>" at the end.
const char* read_buffer_line(const char* token) {
  static char value[NVALUE];
  char bname[NVALUE];
  // The name is copied because a nested "#" token returns this function's own static buffer, which
  // is overwritten below.
  bytecopy(bname, fixnull(getval(token)), NVALUE - 1);
  Buffer* bp = bfind(bname, FALSE, 0);
  if (bp == nullptr) return nullptr;

  // A buffer on screen is read at its window's point, so that reading the current
  // buffer follows the cursor; the current window serves when it shows the buffer.
  Window* wp = nullptr;
  if (bp->window_count > 0) {
    if (curwp != nullptr && curwp->buffer == bp)
      wp = curwp;
    else
      for_each_window([&](Window* w) {
        if (wp == nullptr && w->buffer == bp) wp = w;
      });
  }
  if (wp != nullptr) {
    bp->dot_line = wp->point_line;
    bp->dot_offset = wp->point_offset;
  }
  // The header line marks the end. The position does not move here, so further reads also give
  // "<END>".
  if (bp->dot_line == bp->header) return "<END>";

  Line* lp = bp->dot_line;
  int from = bp->dot_offset < lp->used ? bp->dot_offset : lp->used;
  int len = lp->used - from;
  // The rest of an overlong line is skipped, not kept for the next read: of 200 characters read
  // from offset 0, 127 are returned.
  if (len > NVALUE - 1) len = NVALUE - 1;
  std::memcpy(value, lp->text() + from, static_cast<std::size_t>(len));
  value[len] = '\0';

  bp->dot_line = lp->next;
  bp->dot_offset = 0;
  // The window's point must advance too, since the next read copies it back over the buffer's
  // position and would return the same line again.
  if (wp != nullptr) {
    wp->point_line = bp->dot_line;
    wp->point_offset = 0;
    wp->update_flags |= WIN_MOVE;
  }
  return value;
}

// An interactive argument: the rest of the token is the prompt; the keyboard answers,
// also while a command line runs.
const char* read_argument(const char* token) {
  static char value[NVALUE];
  char prompt[NVALUE];
  bytecopy(prompt, fixnull(getval(token)), NVALUE - 1);
  mlforce(prompt);
  if (getstring(value, NVALUE, ctoec('\r')) == ABORT) return nullptr;
  return value;
}

}  // namespace

int gettyp(const char* token) {
  int c = static_cast<unsigned char>(token[0]);
  switch (c) {
    case '\0': return TOKEN_EMPTY;
    case '@': return TOKEN_ARGUMENT;
    case '#': return TOKEN_BUFFER;
    case '%': return TOKEN_VARIABLE;
    case '$': return TOKEN_ENVIRONMENT;
    case '&': return TOKEN_FUNCTION;
    case '!': return TOKEN_DIRECTIVE;
    case '*': return TOKEN_LABEL;
    case '"': return TOKEN_STRING;
    // A sign is not a digit, so "3" is a number but "-3" is a word; getval returns both unchanged.
    default: return c >= '0' && c <= '9' ? TOKEN_NUMBER : TOKEN_WORD;
  }
}

const char* getval(const char* token) {
  DepthGuard guard;
  // The guard has already counted this call, so depth 200 still evaluates and 201 fails.
  if (eval_depth > MAX_EVAL_DEPTH) {
    mlwrite("%%Expression nested too deeply");
    return nullptr;
  }
  switch (gettyp(token)) {
    case TOKEN_EMPTY: return "";
    case TOKEN_ARGUMENT: return read_argument(token + 1);
    case TOKEN_BUFFER: return read_buffer_line(token + 1);
    case TOKEN_VARIABLE: return gtusr(token + 1);
    case TOKEN_ENVIRONMENT: return gtenv(token + 1);
    case TOKEN_FUNCTION: {
      char fname[NVALUE];  // gtfun lower-cases its name in place
      bytecopy(fname, token + 1, NVALUE - 1);
      return gtfun(fname);
    }
    case TOKEN_DIRECTIVE:
    case TOKEN_LABEL: return nullptr;
    // For strings, numbers and words the result points into the caller's token and lasts only as
    // long as that buffer.
    case TOKEN_STRING: return token + 1;
    default: return token;
  }
}

const char* ltos(int val) { return val ? "TRUE" : "FALSE"; }

// Only a capital first letter decides: "Fish" is false and "Two" is true. Other text, lower case
// included, goes through asc_int.
int stol(const char* val) {
  if (val == nullptr) return FALSE;
  if (val[0] == 'F') return FALSE;
  if (val[0] == 'T') return TRUE;
  return asc_int(val) != 0 ? TRUE : FALSE;
}

const char* fixnull(const char* s) { return s == nullptr ? "" : s; }

// ---- frames

int varinit() {
  varfree();
  uv_global = new_frame(GLOBAL_VARIABLES, nullptr);
  uv_head = uv_global;
  return uv_global != nullptr ? TRUE : FALSE;
}

void varfree() {
  // The global frame is the last link of this chain, so it is freed here and uv_global only needs
  // clearing.
  while (uv_head != nullptr) {
    VariableFrame* frame = uv_head;
    uv_head = frame->next;
    free_frame(frame);
  }
  uv_global = nullptr;
}

void uv_init(VariableFrame* frame) {
  for (int i = 0; i <= frame->capacity; ++i) {
    std::memset(frame->slots[i].name, 0, sizeof frame->slots[i].name);
    frame->slots[i].value = nullptr;
  }
}

void uv_clean(VariableFrame* frame) {
  for (int i = 0; i <= frame->capacity; ++i) {
    release(frame->slots[i].value);
    frame->slots[i].value = nullptr;
  }
}

int uv_push(int capacity, Buffer* procedure) {
  VariableFrame* frame = new_frame(capacity, procedure);
  // The frame is linked only once complete. After FALSE the stack is unchanged, and a matching
  // uv_pop would drop the enclosing run's frame.
  if (frame == nullptr) return FALSE;
  frame->next = uv_head;
  uv_head = frame;
  return TRUE;
}

void uv_pop() {
  if (uv_head == nullptr || uv_head == uv_global) return;
  VariableFrame* frame = uv_head;
  uv_head = frame->next;
  free_frame(frame);
}

// ---- variables

const char* gtusr(const char* name) {
  char key[NVSIZE + 1];
  // Names are cut to 16 characters here and in findvar, so two names that agree in their first 16
  // are the same variable.
  bytecopy(key, name, NVSIZE);
  // The innermost frame that has the name decides, even when its value is still null: the result
  // is then "ERROR", not an outer value. The pointer is the stored copy itself, valid until svar
  // replaces it or its frame is freed.
  for (VariableFrame* frame = uv_head; frame != nullptr; frame = frame->next)
    if (UserVariable* up = slot_in(frame, key)) return up->value != nullptr ? up->value : errorm;
  return errorm;
}

int findvar(const char* var, VariableRef* ref, int size, int scope) {
  *ref = VariableRef{-1, 0, nullptr};
  char name[NVALUE];
  int limit = size - 1 < NVALUE - 1 ? size - 1 : NVALUE - 1;
  bytecopy(name, var, limit);

  // "&ind" names the variable by the value of the next token; a chain of them ends
  // when the line runs out of tokens.
  while (name[0] == '&' && std::strncmp(name + 1, "ind", 3) == 0) {
    char tok[NTOKEN];
    execstr = token(execstr, tok, NTOKEN);
    bytecopy(name, fixnull(getval(tok)), limit);
  }

  if (name[0] == '$') {
    int index = binary(name + 1, envval, NUM_ENVARS, NVSIZE);
    if (index < 0) return FALSE;
    *ref = VariableRef{TOKEN_ENVIRONMENT, index, nullptr};
    return TRUE;
  }
  if (name[0] != '%') return FALSE;

  char key[NVSIZE + 1];
  bytecopy(key, name + 1, NVSIZE);
  // Local scope ignores outer frames, so a new local can hide a global of the same name instead of
  // changing it.
  if (scope == SCOPE_LOCAL) {
    if (uv_head != nullptr && found_in(uv_head, key, ref)) return TRUE;
  } else {
    for (VariableFrame* frame = uv_head; frame != nullptr; frame = frame->next)
      if (found_in(frame, key, ref)) return TRUE;
  }
  // A bare "%" is refused because an empty name marks a free slot.
  if (scope == SCOPE_LOOKUP || key[0] == '\0') return FALSE;

  // Creation in the global frame happens only after every frame was searched, so SCOPE_GLOBAL can
  // also resolve to a procedure's existing local.
  VariableFrame* target = scope == SCOPE_LOCAL ? uv_head : uv_global;
  if (target == nullptr) return FALSE;
  for (int i = 0; i < target->capacity; ++i) {
    UserVariable* up = &target->slots[i];
    if (up->name[0] != '\0') continue;
    std::memset(up->name, 0, sizeof up->name);
    bytecopy(up->name, key, NVSIZE);
    up->value = nullptr;
    *ref = VariableRef{TOKEN_VARIABLE, i, target};
    return TRUE;
  }
  return FALSE;  // the frame is full
}

int svar(VariableRef* ref, const char* value) {
  if (ref->kind == TOKEN_ENVIRONMENT) return set_envar(ref->index, fixnull(value));
  if (ref->kind != TOKEN_VARIABLE) return TRUE;

  UserVariable* up = &ref->frame->slots[ref->index];
  // Copy before releasing: the new value may be the old one itself.
  char* copy = copystr(fixnull(value));
  release(up->value);
  up->value = copy;
  // Without memory the old value is already gone, and the variable reads as "ERROR".
  if (copy == nullptr) return FALSE;
  // The text "ERROR" is stored like any other value; only the status reports it as a failure.
  return std::strcmp(copy, errorm) == 0 ? FALSE : TRUE;
}

// ---- helpers of the readers

char* getkill() {
  static char value[NVALUE];
  int len = 0;
  for_each_killed(kill_index, [&](int c) {
    // Characters beyond the first 127 are still visited but dropped, leaving a byte for the NUL.
    if (len < NVALUE - 1) value[len++] = static_cast<char>(c);
  });
  value[len] = '\0';
  return value;
}

// Pads in place, so s needs room for len + 1 bytes: "ab" with len 5 gains three spaces. A string
// already that long is unchanged.
char* pad(char* s, int len) {
  int n = static_cast<int>(std::strlen(s));
  while (n < len) s[n++] = ' ';
  s[n] = '\0';
  return s;
}
