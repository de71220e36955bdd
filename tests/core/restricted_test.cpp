// Restricted mode: -r holds for the whole command line, and no file name can be given to
// a buffer behind the file commands' back.
#include <gtest/gtest.h>

#include <string>

#include "base/globals.h"
#include "dispatch/bindings.h"
#include "dispatch/macro/cmdline.h"
#include "dispatch/macro/eval.h"
#include "support/editor_harness.h"
#include "support/scoped_fs.h"

namespace {

// Starts the editor with different argument lists and checks that $cfname, the file name of the
// current buffer, cannot be set under -r. One test sets it during start-up, through -i or a
// startup file, with -r on either side of them and once without it; the other sets it in a running
// editor.
TEST(Restricted, MinusRHoldsWhereverItStands) {
  EmptyHome home;
  home.dir.file("early.cmd", "set $cfname \"/etc/elsewhere\"\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool restricted;
  } cases[] = {
      {"-i before -r", {"-i$cfname", "/etc/elsewhere", "-r"}, true},
      {"a startup file before -r", {"@early.cmd", "-r"}, true},
      {"-r first", {"-r", "-i$cfname", "/etc/elsewhere"}, true},
      {"without -r the startup file sets it", {"@early.cmd"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness ed(HarnessOptions{.args = c.args});
    EXPECT_EQ(restflag, c.restricted);
    EXPECT_STREQ(curbp->file_name, c.restricted ? "" : "/etc/elsewhere");
  }
}

TEST(Restricted, CfnameCanBeReadButNotSet) {
  std::string path = temp_file("restricted/cf.txt", "text\n");
  EditorHarness ed(HarnessOptions{.args = {"-r", path}});
  // The refusal has to show in the returned status, the message and a single bell, while $cfname
  // itself can still be read.
  EXPECT_EQ(docmd("set $cfname \"/etc/elsewhere\""), FALSE);
  EXPECT_EQ(ed.message(), "[That command is RESTRICTED]");
  EXPECT_EQ(ed.bells(), 1);
  EXPECT_STREQ(curbp->file_name, path.c_str());
  EXPECT_EQ(std::string(getval("$cfname")), path);
}

}  // namespace
