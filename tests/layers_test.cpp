// The house runs one way: a room includes only the rooms beneath it. The includes are read
// from the sources themselves, so an include that reaches up fails here with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string room_of(const std::string& path) { return path.substr(0, path.find('/')); }

bool among(const std::string& room, const std::vector<std::string>& rooms) {
  return std::find(rooms.begin(), rooms.end(), room) != rooms.end();
}

// Why a file of src/ (such as "text/line.cpp") may not include another (such as
// "keys/prompt.h"); empty when it may.
std::string broken_rule(const std::string& file, const std::string& included) {
  std::string from = room_of(file);
  std::string to = room_of(included);
  if (from == "base" && to != "base") return "the bottom room includes only itself";
  if (from == "platform" && !among(to, {"platform", "base"}))
    return "the platform includes only itself and the bottom room";
  // The message line is the editor's one way to speak, from every room above the platform.
  if (from == "text" && !among(to, {"text", "platform", "base"}) && included != "display/message.h")
    return "the text store includes only itself, the platform, the bottom room and the message line";
  if (from == "syntax" && !among(to, {"syntax", "text", "platform", "base"}))
    return "the syntax room includes only itself, the text store, the platform and the bottom room";
  if (from == "display" && among(to, {"commands", "keys", "macro", "files", "windows", "core"}))
    return "the display includes no commands, keys, macro language, files, window commands or core";
  return "";
}

TEST(Layers, EachRuleRefusesAnIncludeThatReachesUp) {
  struct Case {
    const char* file;
    const char* included;
    bool allowed;
  };
  const Case cases[] = {
      {"base/globals.h", "base/status.h", true},
      {"base/globals.h", "text/window.h", false},
      {"platform/filelist.cpp", "base/limits.h", true},
      {"platform/filelist.cpp", "text/line.h", false},
      {"platform/keyinput.cpp", "display/message.h", false},
      {"text/buffer.cpp", "platform/terminal.h", true},
      {"text/buffer.cpp", "display/message.h", true},
      {"text/buffer.cpp", "display/display.h", false},
      {"text/undo.cpp", "windows/wincmds.h", false},
      {"text/line.cpp", "commands/motion.h", false},
      {"text/line.cpp", "core/editor.h", false},
      {"display/redisplay.cpp", "text/window.h", true},
      {"display/modeline.cpp", "commands/motion.h", false},
      {"display/modeline.cpp", "commands/buffercmds.h", false},
      {"display/redisplay.cpp", "keys/bindings.h", false},
      {"display/redisplay.cpp", "files/fileio.h", false},
      {"display/redisplay.cpp", "macro/eval.h", false},
      {"display/redisplay.cpp", "windows/wincmds.h", false},
      {"display/redisplay.cpp", "core/editor.h", false},
      {"syntax/highlight.cpp", "text/edits.h", true},
      {"syntax/highlight.cpp", "display/display.h", false},
      {"syntax/highlight.cpp", "display/message.h", false},
      {"syntax/highlight.cpp", "commands/modes.h", false},
      {"display/redisplay.cpp", "syntax/highlight.h", true},
      {"keys/bindings.cpp", "commands/motion.h", true},
  };
  for (const Case& c : cases) EXPECT_EQ(broken_rule(c.file, c.included).empty(), c.allowed) << c.file << " -> " << c.included;
}

TEST(Layers, NoFileOfSrcReachesUp) {
  const fs::path src = QUILL_SOURCE_DIR;
  const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::map<std::string, int> includes_read;  // per room: a wrong path must not pass
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::string file = fs::relative(entry.path(), src).generic_string();
    if (file.find('/') == std::string::npos) continue;  // main.cpp stands above every room
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include_line)) continue;
      ++includes_read[room_of(file)];
      std::string rule = broken_rule(file, m[1].str());
      if (!rule.empty()) ADD_FAILURE() << "src/" << file << ":" << number << " includes " << m[1] << ": " << rule;
    }
  }
  for (const char* room : {"base", "platform", "text", "display"}) EXPECT_GT(includes_read[room], 0) << room;
}

}  // namespace
