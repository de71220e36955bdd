// The terminal's mouse reporting (the xterm protocol with SGR coordinates): on while the
// editor owns a terminal that speaks it and the mouse is wanted, off whenever the
// terminal is given back.
#pragma once

void mouse_open();   // the terminal was opened (raw mode): reporting on if wanted
void mouse_close();  // the terminal is being closed: reporting off

void mouse_wanted(bool on);         // $msflag: reporting on or off at once
void mouse_moves(int level);        // $mmove: 0 no motion, 1 with a button held, 2 all
void mouse_move_reporting(bool on); // motion reports paused (off) and resumed (on)
