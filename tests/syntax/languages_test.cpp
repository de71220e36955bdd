// The language of a file by its name and its first line.
#include <gtest/gtest.h>

#include "syntax/languages.h"

namespace {

TEST(Languages, ByNameThenByFirstLine) {
  struct Case {
    const char* file;
    const char* first_line;
    const char* language;
  };
  const Case cases[] = {
      {"main.c", "", "c"},
      {"/usr/include/stdio.h", "", "c"},
      {"lib/vector.hpp", "", "cpp"},
      {"a.cc", "#!/bin/sh", "cpp"},  // the name wins over the first line
      {"build.sh", "", "bash"},
      {"/home/u/.bashrc", "", "bash"},
      {"Makefile", "", "make"},
      {"src/GNUmakefile", "", "make"},
      {"rules.mk", "", "make"},
      {"data.json", "", "json"},
      {"tool.py", "", "python"},
      {"configure", "#!/bin/sh", "bash"},
      {"run", "#! /usr/bin/env bash -e", "bash"},
      {"tool", "#!/usr/bin/env python3", "python"},
      {"tool", "#!/usr/bin/python3.11 -u", "python"},
      {"tool", "#!/usr/bin/perl", ""},
      {"notes.txt", "", ""},
      {"Makefile.c.bak", "", ""},
      {".c", "", ""},          // a hidden file, not an extension
      {"", "", ""},
      {"script", "#!", ""},
      {"dir.c/file", "", ""},  // only the base name counts
  };
  for (const Case& c : cases)
    EXPECT_EQ(language_for(c.file, c.first_line), c.language) << c.file << " / " << c.first_line;
}

}  // namespace
