// Installing: the Debian package and cmake --install put the binary, the help file, the
// manual page and the documents where an installed editor finds them; the manual page
// renders cleanly and names every option the editor knows.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace {

namespace fs = std::filesystem;

// A shell command's standard output and exit status.
struct Ran {
  std::string out;
  int status = -1;
};

Ran run(const std::string& command) {
  Ran r;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class TempTree {
 public:
  TempTree() {
    char tmpl[] = "/tmp/quill-install-XXXXXX";
    path_ = mkdtemp(tmpl) != nullptr ? tmpl : "";
  }
  ~TempTree() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The files of an installation under root with the given prefix, and the editor there
// finding its help file with a PATH that leads nowhere near it.
void expect_installed(const std::string& root, const std::string& prefix) {
  const std::string base = root + prefix;
  for (const char* file : {"/bin/quill", "/share/quill/quill.hlp", "/share/man/man1/quill.1",
                           "/share/doc/quill/README.md", "/share/doc/quill/quillrc.example"})
    EXPECT_TRUE(fs::is_regular_file(base + file)) << base + file;
  Ran version = run("'" + base + "/bin/quill' --version");
  EXPECT_EQ(version.out, "LoomWriter 4.00\n");
  EXPECT_EQ(version.status, 0);

  PtyOptions o;
  o.binary = base + "/bin/quill";
  o.cols = 200;  // room for the help file's whole path on the mode line
  PtySession s(o);
  ASSERT_TRUE(s.started()) << s.output();
  ASSERT_TRUE(s.type("\x1b?"));
  EXPECT_TRUE(s.wait_for_text("LoomWriter (quill) help")) << s.screen();
  EXPECT_TRUE(s.wait_for_text("File: " + base + "/share/quill/quill.hlp")) << s.screen();
}

TEST(Install, DebianPackageHoldsItsFilesAndDependencies) {
  TempTree tmp;
  ASSERT_FALSE(tmp.path().empty());
  Ran built = run("cpack --config '" QUILL_BUILD_DIR "/CPackConfig.cmake' -G DEB -B '" + tmp.path() + "' 2>&1");
  ASSERT_EQ(built.status, 0) << built.out;
  const std::string deb = tmp.path() + "/quill_4.00_amd64.deb";
  ASSERT_TRUE(fs::exists(deb)) << built.out;

  EXPECT_EQ(run("dpkg-deb -f '" + deb + "' Package").out, "quill\n");
  EXPECT_EQ(run("dpkg-deb -f '" + deb + "' Version").out, "4.00\n");
  std::string depends = run("dpkg-deb -f '" + deb + "' Depends").out;
  EXPECT_NE(depends.find("libtinfo"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;

  const std::string root = tmp.path() + "/root";
  ASSERT_EQ(run("dpkg-deb -x '" + deb + "' '" + root + "'").status, 0);
  expect_installed(root, "/usr");
}

TEST(Install, CmakeInstallHonoursDestdirAndPrefix) {
  TempTree tmp;
  ASSERT_FALSE(tmp.path().empty());
  Ran installed = run("DESTDIR='" + tmp.path() + "' cmake --install '" QUILL_BUILD_DIR "' --prefix /opt/quill 2>&1");
  ASSERT_EQ(installed.status, 0) << installed.out;
  expect_installed(tmp.path(), "/opt/quill");
}

// The options as --help lists them: the first word of each option line ("-gN", "+N").
std::vector<std::string> usage_options() {
  std::vector<std::string> options;
  std::istringstream usage(run("'" QUILL_BINARY "' --help").out);
  for (std::string line; std::getline(usage, line);) {
    if (line.rfind("  ", 0) != 0) continue;
    std::istringstream words(line);
    std::string option;
    words >> option;
    options.push_back(option);
  }
  return options;
}

TEST(ManualPage, RendersWithoutWarningsAndNamesEveryOption) {
  const std::string page = QUILL_DOC_DIR "/quill.1";
  Ran warnings = run("MANWIDTH=80 LC_ALL=C man --warnings -l '" + page + "' 2>&1 >/dev/null");
  EXPECT_EQ(warnings.status, 0);
  EXPECT_EQ(warnings.out, "");
  std::string text = run("MANWIDTH=80 LC_ALL=C MAN_KEEP_FORMATTING= man -l '" + page + "' 2>/dev/null").out;
  for (const char* section : {"SYNOPSIS", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  std::vector<std::string> options = usage_options();
  ASSERT_GE(options.size(), 10u);
  for (const std::string& option : options)
    EXPECT_NE(text.find("       " + option), std::string::npos) << option << " is not described:\n" << text;
}

}  // namespace
