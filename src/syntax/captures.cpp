/*
 * Maps dotted capture names to colours in one shared table, filled from the defaults on first use;
 * each successful set or reset also moves a version number, by which the highlighter notices that
 * colours it has stored are out of date.
 */
#include "syntax/captures.h"

#include <map>
#include <string>

namespace {

// Colour numbers of the terminal's eight: 1 red, 2 green, 4 blue, 5 magenta, 6 cyan. None
// is yellow, grey or black, which vanish on a light or a dark background.
struct Default {
  const char* capture;
  int colour;
};
constexpr Default defaults[] = {
    {"comment", 6},   {"constant", 1},   {"escape", 1},           {"keyword", 5},
    {"number", 1},    {"preprocessor", 5}, {"string", 2},         {"string.special.key", 4},
    {"type", 4},      {"include", 5},    {"conditional", 5},      {"repeat", 5},
    {"exception", 5}, {"function.builtin", 4}, {"constructor", 4},
};

using ColourTable = std::map<std::string, int, std::less<>>;

void fill_defaults(ColourTable& colours) {
  colours.clear();
  for (const Default& d : defaults) colours.emplace(d.capture, d.colour);
}

ColourTable& table() {
  static ColourTable colours = [] {
    ColourTable fresh;
    fill_defaults(fresh);
    return fresh;
  }();
  return colours;
}

// Compared only for equality, so wrapping round does no harm.
unsigned version = 0;

}  // namespace

int capture_colour(std::string_view capture) {
  const auto& colours = table();
  // "function.builtin.x" is cut to "function.builtin" and gives 4; "function.x" ends at
  // "function", which has no entry and no dot left, so NO_COLOUR.
  for (;;) {
    auto it = colours.find(capture);
    if (it != colours.end()) return it->second;
    std::size_t dot = capture.rfind('.');
    if (dot == std::string_view::npos) return NO_COLOUR;
    capture = capture.substr(0, dot);
  }
}

bool set_capture_colour(std::string_view capture, int colour) {
  if (capture.empty()) return false;
  // A stored NO_COLOUR still counts as found: it stops the search before a shorter prefix can lend
  // its colour.
  table()[std::string(capture)] = colour;
  ++version;
  return true;
}

void reset_capture_colours() {
  fill_defaults(table());
  ++version;
}

unsigned capture_colours_version() { return version; }
