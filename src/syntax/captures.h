// Which colour each capture name of the highlight queries is shown in. A name is matched
// by its longest known prefix of dotted parts: "string.special.key" takes the colour of
// "string.special" when it has none of its own, else that of "string".
#pragma once
#include <string_view>

inline constexpr int NO_COLOUR = -1;  // shown in the window's own colour

int capture_colour(std::string_view capture);
// Sets (or adds) a name's colour: a colour number, or NO_COLOUR. False for an empty name.
bool set_capture_colour(std::string_view capture, int colour);
void reset_capture_colours();  // the defaults again
// Changes with every set, so that a table built from the colours knows it is stale.
unsigned capture_colours_version();
