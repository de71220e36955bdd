// Window and screen records and the update flags through which commands tell the
// redisplay what changed.
#pragma once
#include <cstdint>

#include "text/line.h"

inline constexpr int WIN_FORCE = 0x01;  // reframe around target_row
inline constexpr int WIN_MOVE = 0x02;   // the point moved
inline constexpr int WIN_EDIT = 0x04;   // only the point line changed
inline constexpr int WIN_HARD = 0x08;   // redraw every row
inline constexpr int WIN_MODE = 0x10;   // redraw the mode line
inline constexpr int WIN_COLOR = 0x20;  // colours changed

struct Window {
  Window* next;
  Buffer* buffer;
  Line* top_line;
  Line* point_line;
  int32_t point_offset;
  Line* mark_line[MARK_COUNT];
  int32_t mark_offset[MARK_COUNT];
  int top_row;
  int text_rows;
  int target_row;
  int update_flags;
  int fore_color;
  int back_color;
  int32_t first_col;
};

struct Screen {
  Screen* next;
  Window* window_head;
  Window* cur_window;
  char* name;
  int row_org;
  int col_org;
  int last_row;
  int ncol;
};

Screen* init_screen(const char* name, Buffer* bp);  // a screen with one window on bp
void free_screen(Screen* sp);

// A window's position (point, marks, first column) handed back to its buffer, taken from
// the buffer's saved copy, or taken from another window.
void save_position(Buffer* bp, const Window* wp);
void restore_position(Window* wp, const Buffer* bp);
void take_position(Window* wp, const Window* from);

// Detaching a window from its buffer / attaching it (the shared rules).
void detach_window(Window* wp);
void attach_window(Window* wp, Buffer* bp);

extern Screen* first_screen;

// Visits every window on every screen.
template <typename Fn>
void for_each_window(Fn&& fn) {
  for (Screen* sp = first_screen; sp != nullptr; sp = sp->next)
    for (Window* wp = sp->window_head; wp != nullptr; wp = wp->next) fn(wp);
}
