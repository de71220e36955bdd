// Setting hooks by name and running bindings, in a booted editor.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "dispatch/bindings.h"
#include "support/editor_harness.h"
#include "text/buffer.h"
#include "text/undo.h"

namespace {

int calls = 0;
int seen_f = -1, seen_n = -1;
// ABORT is neither TRUE nor FALSE, so a caller that gets it back knows execkey handed on the
// command's own status.
int probe(int f, int n) {
  ++calls;
  seen_f = f;
  seen_n = n;
  return ABORT;
}

TEST(SetKey, ByCommandNameProcedureOrNothing) {
  EditorHarness ed;
  KeyBinding hook = readhook;
  EXPECT_EQ(set_key(&hook, "next-line"), TRUE);
  EXPECT_EQ(hook.kind, BIND_COMMAND);
  EXPECT_STREQ(getfname(&hook), "next-line");

  Buffer* proc = bfind("[tidy]", TRUE, BUF_INVISIBLE);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(set_key(&hook, "tidy"), TRUE);
  EXPECT_EQ(hook.kind, BIND_PROCEDURE);
  EXPECT_EQ(hook.target.procedure, proc);
  EXPECT_STREQ(getfname(&hook), "[tidy]");

  // An empty name unbinds the hook. Running it then does nothing and still reports TRUE, so a hook
  // can be executed without first asking whether it is set.
  EXPECT_EQ(set_key(&hook, ""), TRUE);
  EXPECT_EQ(hook.kind, BIND_NONE);
  EXPECT_EQ(getfname(&hook), nullptr);
  EXPECT_EQ(execkey(&hook, FALSE, 1), TRUE);
}

TEST(SetKey, UnknownNameLeavesTheBindingAlone) {
  EditorHarness ed;
  KeyBinding hook = cmdhook;
  const std::string too_long(300, 'x');
  for (const char* name : {"no-such-thing", "[tidy]", "sett", too_long.c_str()}) {
    // Cleared for each name, since a message left by the previous one would otherwise satisfy the
    // check below.
    lastmesg[0] = '\0';
    EXPECT_EQ(set_key(&hook, name), FALSE) << name;
    EXPECT_STREQ(lastmesg, "[No such function]");
    EXPECT_EQ(hook.kind, BIND_COMMAND);
    EXPECT_STREQ(getfname(&hook), "nop");
  }
}

TEST(Execkey, RunsTheCommandWithItsArgumentAfterACommandRecord) {
  EditorHarness ed;
  EditorHarness::set_text("abc");
  calls = 0;
  KeyBinding kb{0, BIND_COMMAND, {probe}};
  EXPECT_EQ(execkey(&kb, TRUE, 7), ABORT);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen_f, TRUE);
  EXPECT_EQ(seen_n, 7);
  ASSERT_NE(curbp->undo_list, nullptr);
  EXPECT_EQ(curbp->undo_list->kind, UNDO_CMND);
}

TEST(Execkey, DeletingAProcedureBufferUnbindsIt) {
  EditorHarness ed;
  Buffer* proc = bfind("[gone]", TRUE, BUF_INVISIBLE);
  ASSERT_NE(proc, nullptr);
  // The first BIND_NONE entry ends the used part of the table, and the new binding is written
  // there.
  int n = 0;
  while (keytab[n].kind != BIND_NONE) ++n;
  // The braces can only fill the first member of target, the one that takes a command function in
  // the test above, so the procedure is assigned by name afterwards.
  keytab[n] = KeyBinding{KEY_ALT | 'z', BIND_PROCEDURE, {nullptr}};
  keytab[n].target.procedure = proc;
  EXPECT_STREQ(getfname(getbind(KEY_ALT | 'z')), "[gone]");
  // Deleting the buffer must also clear table entries that point at it, or the key would keep a
  // dangling pointer.
  ASSERT_EQ(zotbuf(proc), TRUE);
  EXPECT_EQ(getbind(KEY_ALT | 'z'), nullptr);
}

}  // namespace
