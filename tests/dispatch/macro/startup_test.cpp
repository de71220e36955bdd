// Startup files: the default ".quillrc" in HOME, files named with "@" and -e, and
// variables set with -i on the editor's command line.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/globals.h"
#include "dispatch/bindings.h"
#include "support/scoped_fs.h"
#include "dispatch/macro/eval.h"
#include "dispatch/macro/macro_fixture.h"
#include "support/editor_harness.h"
#include "text/buffer.h"

using namespace macro_test;

namespace {

// Each test writes its files into the home directory first and calls start() afterwards, because
// the startup file is looked for while the harness is being built. Until start() has run, `ed` is
// null and must not be used.
class Startup : public ::testing::Test, protected EmptyHome {
 protected:
  std::unique_ptr<EditorHarness> ed;

  // The new editor is built before the assignment destroys the one `ed` held, so a test that
  // starts several in turn has to reset `ed` between them or two would exist at once.
  void start(std::vector<std::string> args = {}) { ed = std::make_unique<EditorHarness>(HarnessOptions{.args = std::move(args)}); }
  void quillrc(int fill) { dir.file(".quillrc", joined({"set $fillcol " + std::to_string(fill)})); }
};

TEST_F(Startup, QuillrcInHomeConfiguresTheEditor) {
  // The order of the lines matters: the procedure is stored first, so that macro-to-key and
  // $bufhook can find it by name.
  dir.file(".quillrc", joined({"; configuration", "store-procedure hello", "  insert-string hi", "!endm",
                               "macro-to-key hello ^XQ", "set $fillcol 60", "set $bufhook hello"}));
  start();
  EXPECT_EQ(fillcol, 60);
  Buffer* proc = bfind("[hello]", FALSE, 0);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(bufhook.kind, BIND_PROCEDURE);
  EXPECT_EQ(bufhook.target.procedure, proc);
  ed->type(CTLX_Q);
  EXPECT_EQ(EditorHarness::buffer_text(), "hi");
  // The file's own buffer is gone once it ran.
  EXPECT_EQ(bfind(".quillrc", FALSE, 0), nullptr);
}

// The XDG file is read in place of the older places; only one startup file runs.
TEST_F(Startup, XdgConfigFileComesFirst) {
  struct Case {
    const char* name;
    // With no value the variable is unset; an empty string here stands for the relative path that
    // the test puts in its place.
    std::optional<std::string> config_home;  // XDG_CONFIG_HOME, relative to HOME when set
    const char* file;                        // where the test writes the quillrc
    int expected_fill;
  };
  const Case cases[] = {
      {"default place", std::nullopt, ".config/quill/quillrc", 44},
      {"the variable's place", "conf", "conf/quill/quillrc", 44},
      {"the variable wins over the default", "conf", ".config/quill/quillrc", 50},
      {"a relative variable is ignored", "", ".config/quill/quillrc", 44},
      {"no XDG file: the older places", std::nullopt, nullptr, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedDir tree;
    ScopedEnv h("HOME", tree.path());
    std::optional<std::string> config_home;
    // For example "conf" becomes the tree's path followed by "/conf", while the empty string
    // becomes the bare "conf".
    if (c.config_home) config_home = c.config_home->empty() ? "conf" : tree.path() + "/" + *c.config_home;
    ScopedEnv x("XDG_CONFIG_HOME", config_home);
    // The older place sets 50 and the XDG file 44, so the fill column tells which file ran.
    tree.file(".quillrc", joined({"set $fillcol 50"}));
    if (c.file != nullptr) tree.file(c.file, joined({"set $fillcol 44"}));
    start();
    EXPECT_EQ(fillcol, c.expected_fill);
    // The fixture's pointer outlives the loop body, so the editor is destroyed here, while its
    // directory and environment still exist.
    ed.reset();
  }
}

// The example startup file shipped with the editor runs without an error.
TEST_F(Startup, ShippedExampleRuns) {
  dir.file(".quillrc", slurp(std::string(QUILL_SOURCE_DIR) + "/../doc/quillrc.example"));
  start();
  EXPECT_EQ(ed->sent_chars().find("Macro Failed"), std::string::npos) << ed->sent_chars();
  EXPECT_EQ(stabsize, 4);
  EXPECT_TRUE(gmode & MODE_CMODE);
  ed->type("\x18h");
  EXPECT_NE(EditorHarness::buffer_text().find(':'), std::string::npos) << "the date procedure is bound to ^XH";
}

TEST_F(Startup, NamedFileRunsInsteadOfTheDefault) {
  quillrc(50);
  dir.file("setup.cmd", joined({"set $fillcol 66"}));
  dir.file("file.txt", "text\n");
  start({"@setup.cmd", "file.txt"});
  // Had .quillrc run after setup.cmd, the column would be 50.
  EXPECT_EQ(fillcol, 66);
  EXPECT_STREQ(curbp->name, "file.txt");
}

TEST_F(Startup, NameWithoutDotGetsCmd) {
  quillrc(50);
  dir.file("setup.cmd", joined({"set $fillcol 66"}));
  start({"@setup"});
  EXPECT_EQ(fillcol, 66);
}

TEST_F(Startup, MissingNamedFileCountsAsDone) {
  quillrc(50);
  start({"@absent"});
  // 72 is the built-in fill column: the absent file is no failure, so .quillrc does not run in its
  // place.
  EXPECT_EQ(fillcol, 72);
}

TEST_F(Startup, FailingNamedFileFallsBackToTheDefault) {
  quillrc(50);
  // In a new, empty buffer there is no line above the point, so the only command of the file
  // fails.
  dir.file("bad.cmd", joined({"previous-line"}));
  start({"@bad.cmd"});
  EXPECT_EQ(fillcol, 50);
  EXPECT_NE(ed->sent_chars().find("%Macro Failed in < bad.cmd> at line 1"), std::string::npos);
}

TEST_F(Startup, ErrorOptionRunsErrorCmd) {
  quillrc(50);
  dir.file("error.cmd", joined({"set $fillcol 33"}));
  start({"-e"});
  EXPECT_EQ(fillcol, 33);
}

TEST_F(Startup, VariablesFromTheCommandLine) {
  // The name is joined to -i and the value is the next argument, taken whole: "hello world" needs
  // no quotes of its own.
  start({"-i$fillcol", "60", "-i%greeting", "hello world"});
  EXPECT_EQ(fillcol, 60);
  EXPECT_STREQ(getval("%greeting"), "hello world");
}

TEST_F(Startup, UnknownVariableLeavesItsValueAsAFile) {
  start({"-i$nosuch", "5"});
  EXPECT_NE(ed->sent_chars().find("%No such variable as '$nosuch'"), std::string::npos);
  // The value is not used up with the unknown name, so "5" is treated as the next argument and
  // gets a buffer as a file to edit.
  EXPECT_NE(bfind("5", FALSE, 0), nullptr);
}

}  // namespace
