// The SGR mouse report decoder on its own: reports to extended key groups.
#include "platform/mousereport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int MS = 0x10;  // the group's flag byte: mouse
constexpr int SHIFT = 0x20, ALT = 0x40, CTRL = 0x01;

struct Decoded {
  ReportStatus status;
  std::vector<int> group;  // empty when the report makes no key
};

// Feeds the bytes after ESC [ < until the parser decides.
Decoded decode(const std::string& body) {
  MouseReportParser parser;
  for (char c : body) {
    ReportStatus status = parser.feed(static_cast<unsigned char>(c));
    if (status == REPORT_MORE) continue;
    Decoded d{status, {}};
    if (status == REPORT_DONE) {
      int group[MOUSE_GROUP_SIZE];
      d.group.assign(group, group + mouse_group(parser.report(), group));
    }
    return d;
  }
  return Decoded{REPORT_MORE, {}};
}

struct KeyCase {
  const char* body;
  std::vector<int> group;
};

TEST(MouseReport, ReportsBecomeMouseKeysAtPositionsFromZero) {
  const KeyCase cases[] = {
      {"0;1;1M", {0, MS, 0, 0, 'a'}},
      {"0;10;5m", {0, MS, 9, 4, 'b'}},
      {"1;3;4M", {0, MS, 2, 3, 'c'}},
      {"1;3;4m", {0, MS, 2, 3, 'd'}},
      {"2;80;24M", {0, MS, 79, 23, 'e'}},
      {"2;80;24m", {0, MS, 79, 23, 'f'}},
      {"32;5;6M", {0, MS, 4, 5, 'm'}},   // moved with the left button held
      {"34;5;6M", {0, MS, 4, 5, 'm'}},   // with the right one
      {"35;5;6M", {0, MS, 4, 5, 'm'}},   // with none (all motion reported)
      {"64;7;8M", {0, MS, 6, 7, 'g'}},   // wheel up
      {"65;7;8M", {0, MS, 6, 7, 'h'}},   // wheel down
      {"4;1;2M", {0, MS | SHIFT, 0, 1, 'a'}},
      {"8;1;2M", {0, MS | ALT, 0, 1, 'a'}},
      {"16;1;2m", {0, MS | CTRL, 0, 1, 'b'}},
      {"48;1;2M", {0, MS | CTRL, 0, 1, 'm'}},          // MS^m
      {"52;1;2M", {0, MS | SHIFT | CTRL, 0, 1, 'm'}},  // S-MS^m
      {"0;300;200M", {0, MS, 299, 199, 'a'}},          // beyond the old one-byte limit
      {"00012;1;1M", {0, MS | SHIFT | ALT, 0, 0, 'a'}},  // leading zeros count as digits
      // Valid reports that make no key: sideways wheel, extra buttons, a released wheel.
      {"66;1;1M", {}},
      {"67;1;1M", {}},
      {"128;1;1M", {}},
      {"64;1;1m", {}},
      {"3;1;1M", {}},
  };
  for (const KeyCase& c : cases) {
    Decoded d = decode(c.body);
    EXPECT_EQ(d.status, REPORT_DONE) << c.body;
    EXPECT_EQ(d.group, c.group) << c.body;
  }
}

TEST(MouseReport, MalformedReportsAreDroppedWholeAndStrayBytesLeftAlone) {
  const struct {
    const char* body;
    ReportStatus status;
  } cases[] = {
      {"0;1M", REPORT_DROP},          {"0;;1M", REPORT_DROP},        {";1;1M", REPORT_DROP},
      {"0;1;M", REPORT_DROP},         {"M", REPORT_DROP},            {"0;1;1;1M", REPORT_DROP},
      {"0;0;1M", REPORT_DROP},        {"0;1;0m", REPORT_DROP},       {"0;123456;1M", REPORT_DROP},
      {"0;10000;1M", REPORT_DROP},    {"999999;1;1M", REPORT_DROP},  {"0;1;1x", REPORT_STRAY},
      {"0;1;12345678901234567890M", REPORT_DROP},  {"0;1\x1b", REPORT_STRAY},      {"<", REPORT_STRAY},           {"0;1;1", REPORT_MORE},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.body).status, c.status) << c.body;
}

}  // namespace
