// Shared set-up of the macro-language tests: a hermetic editor (HOME and the current
// directory are fresh and empty, so no startup file is found), the interpreter's
// commands on their default keys, and procedure buffers made from text.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "dispatch/bindcmds.h"
#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "support/scoped_fs.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/procedure.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

namespace macro_test {

inline const std::string ESC = "\x1b";
inline const std::string EXEC_LINE = ESC + "\x18";    // M-^X execute-command-line
inline const std::string EXEC_PROC = ESC + "\x05";    // M-^E execute-procedure
inline const std::string EXEC_FILE = ESC + "\x13";    // M-^S execute-file
inline const std::string CTLX_Q = "\x18q";            // ^XQ: no default binding
inline constexpr int CTLX_Q_CODE = KEY_CTLX | 'Q';

inline void bind_command(int code, CommandFunction fn) { addbinding(KeyBinding{code, BIND_COMMAND, {fn}}); }

inline void bind_procedure(int code, Buffer* bp) {
  KeyBinding kb{code, BIND_PROCEDURE, {nullptr}};
  kb.target.procedure = bp;
  addbinding(kb);
}

// The interpreter's keys, as the default binding table gives them.
inline void bind_interpreter_keys() {
  bind_command(KEY_META | KEY_CTRL | 'X', execcmd);
  bind_command(KEY_META | KEY_CTRL | 'E', execproc);
  bind_command(KEY_META | KEY_CTRL | 'S', execfile);
}

// A buffer holding `lines`; "[name]" makes it a procedure.
inline Buffer* text_buffer(const std::string& name, const std::vector<std::string>& lines) {
  Buffer* bp = bfind(name.c_str(), TRUE, name[0] == '[' ? BUF_INVISIBLE : 0);
  if (bp == nullptr) return nullptr;
  bclear(bp);
  for (const std::string& l : lines) addline(bp, l.data(), static_cast<int>(l.size()));
  return bp;
}

// A buffer's text, every line followed by "\n".
inline std::string text_of(Buffer* bp) {
  std::string all;
  for (Line* lp = bp->first(); lp != bp->header; lp = lp->next) all.append(lp->text(), lp->used).push_back('\n');
  return all;
}

// The last message written, as the message line keeps it.
inline std::string lastmesg_text() { return lastmesg; }

inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// An editor in an empty HOME and working directory.
class MacroTest : public ::testing::Test, protected EmptyHome {
 protected:
  EditorHarness ed;

  void SetUp() override { bind_interpreter_keys(); }

  // Runs a line through execute-command-line, typed.
  void command(const std::string& line) { ed.type(EXEC_LINE + line + "\r"); }

  // Runs lines as the procedure [t] from the test side, while the editor waits for a key.
  int run(const std::vector<std::string>& lines) {
    Buffer* bp = text_buffer("[t]", lines);
    return dobuf(bp);
  }
};

}  // namespace macro_test
