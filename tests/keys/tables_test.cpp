// The command name table and the key binding table: shape, lookups, and the packed
// table's removal rule.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "keys/bindings.h"
#include "keys/keycode.h"
#include "text/chartab.h"
#include "text/line.h"

namespace {

// Holds the command names to strict order and exact lookup, and the key table to its packed form,
// in which live bindings stand together and the first BIND_NONE entry ends them. Key texts become
// codes through stock, which is handed a writable copy of the text, and getbind and getfname lead
// from a code to a command name. The table is global, so the tests that count or remove bindings
// begin with keytab_reset.
int code_of(std::string text) { return stock(text.data()); }

// Counts up to the first BIND_NONE entry, so it relies on the table having no holes. The result is
// also the index of the first free slot, which is how the procedure test below uses it.
int live_bindings() {
  int n = 0;
  while (keytab[n].kind != BIND_NONE) ++n;
  return n;
}

TEST(Names, SortedUniqueAndTerminated) {
  ASSERT_GT(numfunc, 0);
  for (int i = 0; i < numfunc; ++i) {
    ASSERT_NE(names[i].function, nullptr) << names[i].name;
    ASSERT_NE(names[i].name[0], '\0') << i;
    if (i > 0) {
      // Strictly less, so one comparison catches both a wrong order and a name listed twice.
      EXPECT_LT(std::strcmp(names[i - 1].name, names[i].name), 0) << names[i].name;
    }
  }
  // The end marker stands at index numfunc, one past the last command.
  EXPECT_STREQ(names[numfunc].name, "");
  EXPECT_EQ(names[numfunc].function, nullptr);
}

TEST(Names, FncmatchFindsExactNamesOnly) {
  for (int i = 0; i < numfunc; ++i) EXPECT_EQ(fncmatch(names[i].name), names[i].function) << names[i].name;
  // Beginnings of real names, a name with one character too many and a wrong case must all miss.
  // The empty text must miss too, although the end marker's name is empty.
  for (const char* miss : {"", "set", "goto", "next-line-", "abort", "zzz", "Abort-command"})
    EXPECT_EQ(fncmatch(miss), nullptr) << miss;
  EXPECT_EQ(fncmatch(nullptr), nullptr);
}

const char* const fruit[] = {"apple", "banana", "cherry", "date"};
const char* fruit_at(int i) { return fruit[i]; }

TEST(Names, BinaryComparesAtMostTheMaximumLength) {
  EXPECT_EQ(binary("apple", fruit_at, 4, 16), 0);
  EXPECT_EQ(binary("date", fruit_at, 4, 16), 3);
  EXPECT_EQ(binary("cherryx", fruit_at, 4, 16), -1);
  // Only the first 6 characters count here, so "cherryx" matches "cherry" at index 2; with 16 the
  // x makes it a miss.
  EXPECT_EQ(binary("cherryx", fruit_at, 4, 6), 2);
  EXPECT_EQ(binary("apple", fruit_at, 0, 16), -1);
}

TEST(Keytab, DefaultsResolveToNamedCommands) {
  initchars();
  keytab_reset();
  // The default bindings of the commands that exist, by key text.
  const struct {
    const char* key;
    const char* command;
  } defaults[] = {
      {"^A", "beginning-of-line"},   {"^B", "backward-character"}, {"^C", "insert-space"},
      {"^E", "end-of-line"},         {"^F", "forward-character"},  {"^G", "abort-command"},
      {"^N", "next-line"},           {"^P", "previous-line"},      {"^U", "universal-argument"},
      {"^V", "next-page"},           {"^X", "ctlx-prefix"},        {"^Z", "previous-page"},
      {"^[", "meta-prefix"},         {"^X^C", "exit-quill"},       {"^X^X", "exchange-point-and-mark"},
      {"^X ", "remove-mark"},        {"M-^G", "goto-mark"},        {"M- ", "set-mark"},
      {"M-.", "set-mark"},           {"M->", "end-of-file"},       {"M-<", "beginning-of-file"},
      {"M-G", "goto-line"},          {"M-N", "next-paragraph"},    {"M-P", "previous-paragraph"},
      {"M-V", "previous-page"},      {"FN<", "beginning-of-file"}, {"FNP", "previous-line"},
      {"FNZ", "previous-page"},      {"FNB", "backward-character"}, {"FNF", "forward-character"},
      {"FN>", "end-of-file"},        {"FNN", "next-line"},         {"FNV", "next-page"},
      {"FNC", "insert-space"},       {"FN^Z", "previous-paragraph"}, {"FN^V", "next-paragraph"},
  };
  for (const auto& d : defaults) {
    const KeyBinding* kp = getbind(code_of(d.key));
    ASSERT_NE(kp, nullptr) << d.key;
    EXPECT_EQ(kp->kind, BIND_COMMAND) << d.key;
    EXPECT_STREQ(getfname(kp), d.command) << d.key;
  }
  // Equal counts make the list above complete: a default binding added without a row here fails.
  EXPECT_EQ(live_bindings(), static_cast<int>(std::size(defaults)));

  std::set<int> codes;
  for (int i = 0; keytab[i].kind != BIND_NONE; ++i) {
    EXPECT_TRUE(codes.insert(keytab[i].code).second) << "twice: " << keytab[i].code;
    EXPECT_NE(getfname(&keytab[i]), nullptr) << keytab[i].code;
  }
  // The index MAX_BINDINGS is included because a full table still needs its end marker there.
  // Clearing the whole rest keeps old entries from joining the live ones when a binding is
  // appended.
  for (int i = live_bindings(); i <= MAX_BINDINGS; ++i) EXPECT_EQ(keytab[i].kind, BIND_NONE) << i;
}

TEST(Keytab, ResetBindsEveryHookToNop) {
  keytab_reset();
  for (const KeyBinding* hook : {&readhook, &wraphook, &cmdhook, &writehook, &exbhook, &bufhook, &exithook}) {
    EXPECT_EQ(hook->kind, BIND_COMMAND);
    EXPECT_STREQ(getfname(hook), "nop");
  }
}

// An unbound key gives null from getbind, and getfname takes null, so the two can be chained
// without a check between them.
TEST(Keytab, GetfnameOfNothing) {
  KeyBinding none{0, BIND_NONE, {nullptr}};
  EXPECT_EQ(getfname(&none), nullptr);
  EXPECT_EQ(getfname(nullptr), nullptr);
  EXPECT_EQ(getbind(KEY_CTLX | 'Q'), nullptr);
}

TEST(Keytab, UnbindingMovesTheLastBindingIntoTheHole) {
  keytab_reset();
  int count = live_bindings();
  // Copies, not pointers, since the removal overwrites both slots. With 36 bindings, slot 35 moves
  // into slot 0 and becomes BIND_NONE.
  KeyBinding first = keytab[0];
  KeyBinding last = keytab[count - 1];
  EXPECT_EQ(unbindchar(first.code), TRUE);
  EXPECT_EQ(keytab[0].code, last.code);
  EXPECT_EQ(keytab[0].target.command, last.target.command);
  EXPECT_EQ(keytab[count - 1].kind, BIND_NONE);
  EXPECT_EQ(live_bindings(), count - 1);
  EXPECT_EQ(getbind(first.code), nullptr);
  EXPECT_EQ(unbindchar(first.code), FALSE);
  // The last binding itself leaves no hole.
  int tail = keytab[count - 2].code;
  // Now the binding removed is itself the last, slot 34 in that example, so nothing may be moved
  // and only the count drops.
  EXPECT_EQ(unbindchar(tail), TRUE);
  EXPECT_EQ(live_bindings(), count - 2);
  EXPECT_EQ(getbind(tail), nullptr);
}

TEST(Keytab, UnbindBufDropsEveryBindingToThatBuffer) {
  keytab_reset();
  Buffer mine{}, other{};
  int n = live_bindings();
  // Procedure bindings at the end, including two in a row for the same buffer and the last slot.
  const struct {
    int code;
    Buffer* bp;
  } procs[] = {{KEY_ALT | 'a', &mine}, {KEY_ALT | 'b', &other}, {KEY_ALT | 'c', &mine},
               {KEY_ALT | 'd', &mine}, {KEY_ALT | 'e', &other}, {KEY_ALT | 'f', &mine}};
  for (const auto& p : procs) {
    // The inner braces fill the first member of target, so the procedure pointer is set
    // separately. Writing straight to slot n keeps the table packed, and the cleared slot after it
    // serves as the end marker.
    keytab[n] = KeyBinding{p.code, BIND_PROCEDURE, {nullptr}};
    keytab[n++].target.procedure = p.bp;
  }
  // If the last binding fills each hole, dropping 'a' brings 'f' into its slot, and 'f' belongs to
  // the same buffer. The slot must therefore be looked at again before moving on.
  unbind_buf(&mine);
  EXPECT_EQ(live_bindings(), n - 4);
  for (const auto& p : procs) {
    const KeyBinding* kp = getbind(p.code);
    if (p.bp == &mine) {
      EXPECT_EQ(kp, nullptr) << p.code;
    } else {
      ASSERT_NE(kp, nullptr) << p.code;
      EXPECT_EQ(kp->target.procedure, &other);
    }
  }
  // Command bindings name no buffer and must survive the removal.
  EXPECT_STREQ(getfname(getbind(KEY_CTRL | 'A')), "beginning-of-line");
}

}  // namespace
