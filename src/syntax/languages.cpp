/*
 * Picks a file's language from its base name, using two fixed tables, and turns to the interpreter
 * on a "#!" first line only when the name tells nothing. A name that matches therefore wins over
 * the first line. Every result is a view of a string literal or empty, so it stays valid after the
 * arguments are gone.
 */
#include "syntax/languages.h"

namespace {

struct NameRule {
  std::string_view name;  // a whole base name, or an extension with its dot
  std::string_view language;
};

constexpr NameRule whole_names[] = {
    {".bash_logout", "bash"}, {".bash_profile", "bash"}, {".bashrc", "bash"}, {".profile", "bash"},
    {"GNUmakefile", "make"},  {"Makefile", "make"},      {"makefile", "make"},
};

constexpr NameRule extensions[] = {
    {".bash", "bash"}, {".c", "c"},    {".cc", "cpp"},  {".cpp", "cpp"},     {".cxx", "cpp"},
    {".h", "c"},       {".hh", "cpp"}, {".hpp", "cpp"}, {".hxx", "cpp"},     {".json", "json"},
    {".mak", "make"},  {".mk", "make"}, {".py", "python"}, {".sh", "bash"},
};

std::string_view base_name(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view by_name(std::string_view name) {
  for (const NameRule& r : whole_names)
    if (name == r.name) return r.language;
  // The last dot counts, so "a.b.py" gives ".py". A dot at the very start marks a hidden file, not
  // an extension: ".c" has no language, and ".bashrc" is found only as a whole name.
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string_view ext = name.substr(dot);
  for (const NameRule& r : extensions)
    if (ext == r.name) return r.language;
  return {};
}

// The interpreter of "#!/bin/sh", "#!/usr/bin/env python3 -u": the base name of the
// program, or of env's first argument.
std::string_view interpreter(std::string_view line) {
  if (line.substr(0, 2) != "#!") return {};
  line.remove_prefix(2);
  // Each call takes one word off the front of line, so the second call gives env's first argument.
  // An end of npos takes all that is left.
  auto word = [&line]() {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::string_view{};
    line.remove_prefix(start);
    std::size_t end = line.find_first_of(" \t");
    std::string_view w = line.substr(0, end);
    line.remove_prefix(w.size());
    return w;
  };
  std::string_view program = base_name(word());
  if (program == "env") program = base_name(word());
  return program;
}

std::string_view by_first_line(std::string_view line) {
  std::string_view program = interpreter(line);
  // A prefix match, so that "python3" counts too; the shells must match whole.
  if (program.substr(0, 6) == "python") return "python";
  if (program == "sh" || program == "bash" || program == "dash" || program == "ksh") return "bash";
  return {};
}

}  // namespace

std::string_view language_for(std::string_view file_name, std::string_view first_line) {
  std::string_view language = by_name(base_name(file_name));
  return language.empty() ? by_first_line(first_line) : language;
}
