/*
 * Parses a mouse report byte by byte, then turns the finished one into queue entries. The caller
 * feeds bytes until the status is no longer REPORT_MORE and uses report() after REPORT_DONE.
 * Nothing resets a parser, so each report needs a new one.
 */
#include "platform/mousereport.h"

#include "base/keycode.h"

namespace {

// Bits of the report's button number.
constexpr int REPORT_BUTTONS = 0x03;
constexpr int REPORT_SHIFT = 0x04;
constexpr int REPORT_META = 0x08;
constexpr int REPORT_CTRL = 0x10;
constexpr int REPORT_MOTION = 0x20;
constexpr int REPORT_WHEEL = 0x40;
constexpr int REPORT_EXTRA = 0x80;  // buttons 8 to 11

// The extended group carries the key code's high byte: its flags shifted down by 8.
constexpr int GROUP_CTRL = KEY_CTRL >> 8;
constexpr int GROUP_MOUSE = KEY_MOUSE >> 8;
constexpr int GROUP_SHIFT = KEY_SHIFT >> 8;
constexpr int GROUP_ALT = KEY_ALT >> 8;

constexpr int MAX_POSITION = 9999;

bool is_digit(int b) { return b >= '0' && b <= '9'; }

// The key character of a report, 0 when it makes no key.
char key_of(const MouseReport& r) {
  int button = r.button & REPORT_BUTTONS;
  if (r.button & REPORT_EXTRA) return 0;
  // The wheel bit changes what the low bits mean, so it is tested before the buttons: 65 is 0x40 +
  // 1, wheel down.
  if (r.button & REPORT_WHEEL) {
    if (r.release || (r.button & REPORT_MOTION)) return 0;
    return button == 0 ? MOUSE_WHEEL_UP : button == 1 ? MOUSE_WHEEL_DOWN : 0;  // not sideways
  }
  if (r.button & REPORT_MOTION) return r.release ? 0 : MOUSE_MOTION;
  switch (button) {
    case 0: return r.release ? MOUSE_LEFT_RELEASE : MOUSE_LEFT_PRESS;
    case 1: return r.release ? MOUSE_MIDDLE_RELEASE : MOUSE_MIDDLE_PRESS;
    case 2: return r.release ? MOUSE_RIGHT_RELEASE : MOUSE_RIGHT_PRESS;
    default: return 0;
  }
}

}  // namespace

ReportStatus MouseReportParser::feed(int byte) {
  if (is_digit(byte)) {
    // Digits past the fifth are not added, which keeps the number within int; the report is still
    // read to its end.
    if (digits_[field_] >= MAX_DIGITS)
      malformed_ = true;
    else
      fields_[field_] = fields_[field_] * 10 + (byte - '0');
    ++digits_[field_];
    return REPORT_MORE;
  }
  if (byte == ';') {
    // A third semicolon leaves field_ at 2, so the arrays are not overrun.
    if (field_ == 2)
      malformed_ = true;
    else
      ++field_;
    return REPORT_MORE;
  }
  if (byte != 'M' && byte != 'm') return REPORT_STRAY;
  // Digits are counted because an empty button field, as in ";5;5M", would otherwise read as 0, a
  // left press.
  bool complete = field_ == 2 && digits_[0] > 0 && digits_[1] > 0 && digits_[2] > 0;
  report_ = MouseReport{fields_[0], fields_[1], fields_[2], byte == 'm'};
  bool on_screen = report_.column >= 1 && report_.row >= 1 && report_.column <= MAX_POSITION &&
                   report_.row <= MAX_POSITION;
  return complete && !malformed_ && on_screen ? REPORT_DONE : REPORT_DROP;
}

int mouse_group(const MouseReport& report, int group[MOUSE_GROUP_SIZE]) {
  char key = key_of(report);
  if (key == 0) return 0;
  int flags = GROUP_MOUSE;
  // Button 20 is 0x10 + 0x04: a left press with control and shift.
  if (report.button & REPORT_SHIFT) flags |= GROUP_SHIFT;
  if (report.button & REPORT_META) flags |= GROUP_ALT;
  if (report.button & REPORT_CTRL) flags |= GROUP_CTRL;
  group[0] = 0;
  group[1] = flags;
  group[2] = report.column - 1;  // the editor counts from 0
  group[3] = report.row - 1;
  group[4] = key;
  return MOUSE_GROUP_SIZE;
}
