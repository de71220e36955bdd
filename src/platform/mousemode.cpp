#include "platform/mousemode.h"

#include <termcap.h>

#include <cstdlib>

#include "base/globals.h"
#include "platform/keyinput.h"
#include "platform/terminal.h"

namespace {

// What is wanted is the settings' own $msflag and $mmove (mouseflag, mouse_move), so that
// a fresh start of the editor state starts here too.
bool moves_paused = false;
bool reporting = false;   // the terminal sends reports now
bool terminal_open = false;

void send(const char* s) {
  while (*s != '\0') ttputc(static_cast<unsigned char>(*s++));
  ttflush();
}

// A terminal of the xterm family, or one whose description names the mouse key.
bool speaks_mouse() {
  if (tgetstr(const_cast<char*>("Km"), nullptr) != nullptr) return true;
  const char* name = std::getenv("TERM");
  return name != nullptr && in_terminal_family(name, {"xterm", "screen", "tmux"});
}

// Button reports (1000) are always on with reporting; motion adds 1002 or 1003.
void send_motion_mode() {
  int level = moves_paused ? 0 : mouse_move;
  send(level == 2 ? "\x1b[?1002l\x1b[?1003h" : level == 1 ? "\x1b[?1003l\x1b[?1002h" : "\x1b[?1003l\x1b[?1002l");
}

// Sent again on every open: a terminal's init string may have reset its modes.
void start() {
  reporting = true;
  send("\x1b[?1000h\x1b[?1006h");
  send_motion_mode();
}

void stop() {
  if (!reporting) return;
  reporting = false;
  send("\x1b[?1003l\x1b[?1002l\x1b[?1006l\x1b[?1000l");
}

}  // namespace

void mouse_open() {
  terminal_open = true;
  // The reports must be understood before the terminal is asked for them.
  if (mouseflag && speaks_mouse() && add_mouse_reports()) start();
}

void mouse_close() {
  terminal_open = false;
  stop();
}

void mouse_wanted(bool on) {
  mouseflag = on ? TRUE : FALSE;
  if (!on)
    stop();
  else if (terminal_open && !reporting)
    mouse_open();
}

void mouse_moves(int level) {
  mouse_move = level;
  if (reporting) send_motion_mode();
}

void mouse_move_reporting(bool on) {
  moves_paused = !on;
  if (reporting) send_motion_mode();
}
