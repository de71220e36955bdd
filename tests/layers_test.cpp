// The house runs one way: a room includes only its own floor and the floors beneath it. The
// includes are read from the sources themselves, so an include that reaches up fails here
// with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string room_of(const std::string& path) { return path.substr(0, path.find('/')); }

// The floors from the bottom up; the rooms of one floor stand side by side.
struct Floor {
  const char* name;
  std::vector<std::string> rooms;
};
const std::vector<Floor> floors = {
    {"the bottom room", {"base"}},
    {"the platform", {"platform"}},
    {"the text store", {"text"}},
    {"the syntax room", {"syntax"}},  // colours the text, for the display to show
    {"the display", {"display"}},
    {"input and asking", {"input"}},
    {"the commands", {"commands", "windows", "files"}},
    {"the dispatch", {"dispatch"}},  // the macro language stands inside it
    {"the core", {"core"}},
};

// The floor of a room; -1 for a room the table does not know.
int floor_of(const std::string& room) {
  for (std::size_t i = 0; i < floors.size(); ++i)
    if (std::find(floors[i].rooms.begin(), floors[i].rooms.end(), room) != floors[i].rooms.end()) return static_cast<int>(i);
  return -1;
}

// The message line is the editor's one way to speak: the text store may reach up to it.
bool speaks_through_message_line(const std::string& from, const std::string& included) {
  return from == "text" && included == "display/message.h";
}

// Why a file of src/ (such as "text/line.cpp") may not include another (such as
// "input/prompt.h"); empty when it may.
std::string broken_rule(const std::string& file, const std::string& included) {
  std::string from = room_of(file);
  std::string to = room_of(included);
  int from_floor = floor_of(from);
  int to_floor = floor_of(to);
  if (from_floor < 0) return "src/" + from + " stands on no floor: give it one in the table";
  if (to_floor < 0) return "src/" + to + " stands on no floor: give it one in the table";
  if (to_floor <= from_floor || speaks_through_message_line(from, included)) return "";
  return std::string(floors[from_floor].name) + " includes nothing of " + floors[to_floor].name + " above it";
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
      {"display/redisplay.cpp", "files/fileio.h", false},
      {"display/redisplay.cpp", "dispatch/macro/eval.h", false},
      {"display/redisplay.cpp", "windows/wincmds.h", false},
      {"display/redisplay.cpp", "core/editor.h", false},
      {"display/redisplay.cpp", "dispatch/bindings.h", false},
      {"input/prompt.cpp", "display/message.h", true},
      {"input/complete.cpp", "text/buffer.h", true},
      {"input/prompt.cpp", "commands/motion.h", false},
      {"input/complete.cpp", "windows/wincmds.h", false},
      {"input/complete.cpp", "files/filecmds.h", false},
      {"input/prompt.cpp", "dispatch/bindings.h", false},
      {"input/prompt.cpp", "dispatch/macro/cmdline.h", false},
      {"input/keyread.cpp", "core/editor.h", false},
      {"commands/search.cpp", "input/prompt.h", true},
      {"commands/buffercmds.cpp", "files/filecmds.h", true},
      {"files/filecmds.cpp", "windows/wincmds.h", true},
      {"windows/mouse.cpp", "commands/corecmds.h", true},
      {"commands/search.cpp", "dispatch/macro/cmdline.h", false},
      {"commands/textentry.cpp", "dispatch/bindings.h", false},
      {"commands/tags.cpp", "core/editor.h", false},
      {"windows/screens.cpp", "dispatch/bindings.h", false},
      {"windows/mouse.cpp", "dispatch/macro/procedure.h", false},
      {"windows/mouse.cpp", "core/editor.h", false},
      {"files/readin.cpp", "dispatch/bindings.h", false},
      {"files/filewrite.cpp", "dispatch/macro/eval.h", false},
      {"files/filecmds.cpp", "core/editor.h", false},
      {"dispatch/bindings.cpp", "commands/motion.h", true},
      {"dispatch/macro/eval.cpp", "dispatch/bindings.h", true},
      {"dispatch/bindings.cpp", "dispatch/macro/procedure.h", true},
      {"dispatch/names.cpp", "core/editor.h", false},
      {"dispatch/macro/procedure.cpp", "core/editor.h", false},
      {"core/loop.cpp", "dispatch/bindings.h", true},
      {"attic/old.cpp", "base/status.h", false},
      {"input/prompt.cpp", "attic/old.h", false},
      {"syntax/highlight.cpp", "text/edits.h", true},
      {"syntax/highlight.cpp", "display/display.h", false},
      {"syntax/highlight.cpp", "display/message.h", false},
      {"syntax/highlight.cpp", "commands/modes.h", false},
      {"syntax/highlight.cpp", "input/prompt.h", false},
      {"display/redisplay.cpp", "syntax/highlight.h", true},
      {"commands/modes.cpp", "syntax/captures.h", true},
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
  for (const Floor& floor : floors)
    for (const std::string& room : floor.rooms) EXPECT_GT(includes_read[room], 0) << room;
}

}  // namespace
