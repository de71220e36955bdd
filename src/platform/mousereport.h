// Decoding of the terminal's SGR mouse reports (ESC [ < button ; column ; row M or m)
// into the extended key groups of the input queue. Holds no editor state.
#pragma once

struct MouseReport {
  int button;   // the report's first number: button, modifier and motion bits
  int column;   // from 1
  int row;      // from 1
  bool release; // ended by "m"
};

enum ReportStatus {
  REPORT_MORE,   // the byte belongs to the report; more must follow
  REPORT_DONE,   // a whole, valid report ended with this byte
  REPORT_DROP,   // the report ended with this byte but is malformed: drop it all
  REPORT_STRAY,  // the byte cannot be part of a report: the report so far is dropped and
                 // the byte belongs to whatever follows
};

// Reads the bytes after ESC [ < one at a time.
class MouseReportParser {
 public:
  ReportStatus feed(int byte);
  const MouseReport& report() const { return report_; }

 private:
  static constexpr int MAX_DIGITS = 5;
  int fields_[3] = {0, 0, 0};
  int digits_[3] = {0, 0, 0};
  int field_ = 0;
  bool malformed_ = false;
  MouseReport report_{};
};

inline constexpr int MOUSE_GROUP_SIZE = 5;

// The queue entries for a report: 0, the key code's high byte, column, row (from 0), the
// key character. Returns the number of entries, 0 for a report that makes no key.
int mouse_group(const MouseReport& report, int group[MOUSE_GROUP_SIZE]);

// Key characters of the mouse keys (with the mouse flag): presses and releases by
// button, motion with a button held, the wheel.
inline constexpr char MOUSE_LEFT_PRESS = 'a', MOUSE_LEFT_RELEASE = 'b';
inline constexpr char MOUSE_MIDDLE_PRESS = 'c', MOUSE_MIDDLE_RELEASE = 'd';
inline constexpr char MOUSE_RIGHT_PRESS = 'e', MOUSE_RIGHT_RELEASE = 'f';
inline constexpr char MOUSE_WHEEL_UP = 'g', MOUSE_WHEEL_DOWN = 'h';
inline constexpr char MOUSE_MOTION = 'm';
