// Shared set-up of the tests of values, variables and functions: a hermetic editor with
// a fresh global variable frame, expressions evaluated as a command line would, and
// commands run with the rest of a command line as their answers.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/globals.h"
#include "base/keycode.h"
#include "commands/buffercmds.h"
#include "support/scoped_fs.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/eval.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

namespace values_test {

// A buffer holding `lines`; "[name]" makes it a procedure.
inline Buffer* text_buffer(const std::string& name, const std::vector<std::string>& lines) {
  Buffer* bp = bfind(name.c_str(), TRUE, name[0] == '[' ? BUF_INVISIBLE : 0);
  if (bp == nullptr) return nullptr;
  bclear(bp);
  for (const std::string& l : lines) addline(bp, l.data(), static_cast<int>(l.size()));
  return bp;
}

inline const std::string CTLX_A = "\x18"
                                  "a";  // ^XA set
inline const std::string CTLX_G = "\x18"
                                  "g";  // ^XG display
inline const std::string EVAL_KEY = "\x18"
                                    "q";  // ^XQ, free by default: the test's evaluation command

// A function call and the value it gives, for the tables of function cases.
struct FunctionCase {
  const char* call;
  const char* result;
};
inline void PrintTo(const FunctionCase& c, std::ostream* os) { *os << c.call; }

// What the evaluation command evaluates on the editor's side, and what it got.
inline std::string typed_expr;
inline std::string typed_result;

// Evaluates typed_expr as the first token of a command line, on the editor's thread, so
// that the keyboard can answer what it asks.
inline int eval_command(int, int) {
  const char* saved = execstr;
  execstr = typed_expr.c_str();
  char tok[NTOKEN];
  execstr = token(execstr, tok, NTOKEN);
  const char* value = getval(tok);
  typed_result = value != nullptr ? value : "<null>";
  execstr = saved;
  return TRUE;
}

// An editor in an empty HOME and working directory, with a fresh global frame.
class ValuesTest : public ::testing::Test, protected EmptyHome {
 protected:
  EditorHarness ed;

  void SetUp() override {
    ASSERT_EQ(varinit(), TRUE);
    EditorHarness::bind(KEY_CTLX | 'A', setvar);
    EditorHarness::bind(KEY_CTLX | 'G', dispvar);
    EditorHarness::bind(KEY_CTLX | 'Q', eval_command);
  }

  // The value of the expression at the start of `text`; "<null>" for an error. The
  // tokens it does not take are left in `rest`.
  std::string eval(const std::string& text) {
    line_ = text;
    execstr = line_.c_str();
    char tok[NTOKEN];
    execstr = token(execstr, tok, NTOKEN);
    const char* value = getval(tok);
    std::string result = value != nullptr ? value : "<null>";
    rest = execstr != nullptr ? execstr : "";
    execstr = nullptr;
    return result;
  }

  // Runs a command as a command line does: its prompts take the tokens of `args`.
  int run_command(CommandFunction fn, const std::string& args, int f = FALSE, int n = 1) {
    line_ = args;
    execstr = line_.c_str();
    clexec = TRUE;
    int status = fn(f, n);
    clexec = FALSE;
    execstr = nullptr;
    return status;
  }

  // Evaluates on the editor's side, then types `answer` to whatever it asks.
  std::string eval_typed(const std::string& expr, const std::string& answer) {
    typed_expr = expr;
    typed_result = "<not run>";
    ed.type(EVAL_KEY);
    ed.type(answer);
    return typed_result;
  }

  int set(const std::string& args) { return run_command(setvar, args); }

  std::string rest;

 private:
  std::string line_;
};

}  // namespace values_test
