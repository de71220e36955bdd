// The command name table and the key binding table: shape, lookups, and the packed
// table's removal rule.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "dispatch/bindings.h"
#include "base/keycode.h"
#include "base/chartab.h"
#include "text/line.h"

namespace {

// stock() is given writable text, so the key text is taken by value and the call works on this
// copy, never on a string literal.
int code_of(std::string text) { return stock(text.data()); }

// Counts up to the first empty slot, which is the number of bindings only as long as the table is
// packed, with no hole between live entries.
int live_bindings() {
  int n = 0;
  while (keytab[n].kind != BIND_NONE) ++n;
  return n;
}

// numfunc counts the commands without the closing entry, so names[numfunc] is a valid element: an
// empty name with a null function.
TEST(Names, SortedUniqueAndTerminated) {
  ASSERT_GT(numfunc, 0);
  for (int i = 0; i < numfunc; ++i) {
    ASSERT_NE(names[i].function, nullptr) << names[i].name;
    ASSERT_NE(names[i].name[0], '\0') << i;
    if (i > 0) {
      // Strictly less, so two commands cannot share a name and each name leads to one function.
      EXPECT_LT(std::strcmp(names[i - 1].name, names[i].name), 0) << names[i].name;
    }
  }
  EXPECT_STREQ(names[numfunc].name, "");
  EXPECT_EQ(names[numfunc].function, nullptr);
}

TEST(Names, FncmatchFindsExactNamesOnly) {
  for (int i = 0; i < numfunc; ++i) EXPECT_EQ(fncmatch(names[i].name), names[i].function) << names[i].name;
  // The misses include shortened names ("goto"), a name with a character too many ("next-line-")
  // and one with a capital letter: neither a prefix nor another case is accepted.
  for (const char* miss : {"", "se", "goto", "next-line-", "abort", "zzz", "Abort-command"})
    EXPECT_EQ(fncmatch(miss), nullptr) << miss;
  EXPECT_EQ(fncmatch(nullptr), nullptr);
}

const char* const fruit[] = {"apple", "banana", "cherry", "date"};
// binary() reaches its table through a function from index to name, so a plain array needs this
// small adapter.
const char* fruit_at(int i) { return fruit[i]; }

// The last argument limits how many characters are compared. With 16, "cherryx" differs from
// "cherry" and gives -1; with 6 the "x" is not looked at and index 2 is found. "apple" and "date"
// try both ends of the table, and a count of 0 finds nothing.
TEST(Names, BinaryComparesAtMostTheMaximumLength) {
  EXPECT_EQ(binary("apple", fruit_at, 4, 16), 0);
  EXPECT_EQ(binary("date", fruit_at, 4, 16), 3);
  EXPECT_EQ(binary("cherryx", fruit_at, 4, 16), -1);
  EXPECT_EQ(binary("cherryx", fruit_at, 4, 6), 2);
  EXPECT_EQ(binary("apple", fruit_at, 0, 16), -1);
}

TEST(Keytab, DefaultsResolveToNamedCommands) {
  initchars();
  keytab_reset();
  // Every start-up binding by key text, in slot order. Those whose command is not built
  // yet are simply absent; every other one must be bound, in this relative order.
  const struct {
    const char* key;
    const char* command;
  } defaults[] = {
      {"MSm", "mouse-move"}, {"MS^m", "mouse-move"}, {"S-MSm", "mouse-move"},
      {"S-MS^m", "mouse-move"}, {"MSa", "mouse-move-down"}, {"MSb", "mouse-move-up"},
      {"MSe", "mouse-region-down"}, {"MSf", "mouse-region-up"}, {"MS1", "mouse-resize-screen"},
      {"MSg", "mouse-scroll-up"}, {"MSh", "mouse-scroll-down"},
      {"^A", "beginning-of-line"}, {"^B", "backward-character"}, {"^C", "insert-space"},
      {"^D", "delete-next-character"}, {"^E", "end-of-line"}, {"^F", "forward-character"},
      {"^G", "abort-command"}, {"^H", "delete-previous-character"}, {"^I", "handle-tab"},
      {"^J", "newline-and-indent"}, {"^K", "kill-to-end-of-line"}, {"^L", "clear-and-redraw"},
      {"^M", "newline"}, {"^N", "next-line"}, {"^O", "open-line"}, {"^P", "previous-line"},
      {"^Q", "quote-character"}, {"^R", "search-reverse"}, {"^S", "search-forward"},
      {"^T", "transpose-characters"}, {"^U", "universal-argument"}, {"^V", "next-page"},
      {"^W", "kill-region"}, {"^X", "ctlx-prefix"}, {"^Y", "yank"}, {"^Z", "previous-page"},
      {"^[", "meta-prefix"}, {"^\\", "search-forward"}, {"^^", "quote-character"}, {"^_", "undo"},
      {"^X^A", "append-file"}, {"^X^B", "list-buffers"}, {"^X^C", "exit-quill"},
      {"^X^D", "detab-region"}, {"^X^E", "entab-region"}, {"^X^F", "find-file"},
      {"^X^I", "insert-file"}, {"^X^K", "macro-to-key"}, {"^X^L", "case-region-lower"},
      {"^X^M", "delete-mode"}, {"^X^N", "move-window-down"}, {"^X^O", "delete-blank-lines"},
      {"^X^P", "move-window-up"}, {"^X^R", "read-file"}, {"^X^S", "save-file"},
      {"^X^T", "trim-region"}, {"^X^U", "case-region-upper"}, {"^X^V", "view-file"},
      {"^X^W", "write-file"}, {"^X^X", "exchange-point-and-mark"}, {"^X^Z", "shrink-window"},
      {"^X^\\", "save-file"}, {"^X?", "describe-key"}, {"^X!", "shell-command"},
      {"^X@", "pipe-command"}, {"^X#", "filter-buffer"}, {"^X$", "execute-program"},
      {"^X=", "buffer-position"}, {"^X(", "begin-macro"}, {"^X)", "end-macro"},
      {"^X<", "narrow-to-region"}, {"^X>", "widen-from-region"}, {"^X^", "grow-window"},
      {"^X ", "remove-mark"}, {"^X0", "delete-window"}, {"^X1", "delete-other-windows"},
      {"^X2", "split-current-window"}, {"^XA", "set"}, {"^XB", "select-buffer"}, {"^XC", "i-shell"},
      {"^XD", "suspend-quill"}, {"^XE", "execute-macro"}, {"^XG", "display"},
      {"^XK", "delete-buffer"}, {"^XM", "add-mode"}, {"^XN", "change-file-name"},
      {"^XO", "next-window"}, {"^XP", "previous-window"}, {"^XR", "reverse-incremental-search"},
      {"^XS", "incremental-search"}, {"^XU", "list-undos"}, {"^XW", "resize-window"},
      {"^XX", "next-buffer"}, {"^XY", "cycle-ring"}, {"^XZ", "grow-window"},
      {"M-^C", "count-words"}, {"M-^E", "execute-procedure"}, {"M-^F", "goto-matching-fence"},
      {"M-^G", "goto-mark"}, {"M-^H", "delete-previous-word"}, {"M-^K", "unbind-key"},
      {"M-^L", "redraw-display"}, {"M-^M", "delete-global-mode"}, {"M-^N", "name-buffer"},
      {"M-^R", "query-replace-string"}, {"M-^S", "execute-file"}, {"M-^V", "scroll-next-down"},
      {"M-^U", "delete-undos"}, {"M-^W", "kill-paragraph"}, {"M-^X", "execute-command-line"},
      {"M-^Y", "delete-kill-ring"}, {"M-^Z", "scroll-next-up"}, {"M-^\\", "execute-file"},
      {"M-^_", "redo"},
      {"M- ", "set-mark"}, {"M-?", "help"}, {"M-!", "redraw-display"}, {"M-)", "indent-region"},
      {"M-(", "undent-region"}, {"M-.", "set-mark"}, {"M->", "end-of-file"},
      {"M-<", "beginning-of-file"}, {"M-~", "unmark-buffer"}, {"M-A", "apropos"},
      {"M-B", "previous-word"}, {"M-C", "case-word-capitalize"}, {"M-D", "delete-next-word"},
      {"M-E", "set-encryption-key"}, {"M-F", "next-word"}, {"M-G", "goto-line"},
      {"M-K", "bind-to-key"}, {"M-L", "case-word-lower"}, {"M-M", "add-global-mode"},
      {"M-N", "next-paragraph"}, {"M-P", "previous-paragraph"}, {"M-Q", "fill-paragraph"},
      {"M-R", "replace-string"}, {"M-S", "suspend-quill"}, {"M-U", "case-word-upper"},
      {"M-V", "previous-page"}, {"M-W", "copy-region"}, {"M-X", "execute-named-command"},
      {"M-Y", "yank-pop"}, {"M-Z", "quick-exit"}, {"A-B", "list-screens"}, {"A-C", "cycle-screens"},
      {"A-D", "delete-screen"}, {"A-F", "find-screen"}, {"A-N", "rename-screen"},
      {"A-R", "hunt-backward"}, {"A-S", "hunt-forward"}, {"FN<", "beginning-of-file"},
      {"FNP", "previous-line"}, {"FNZ", "previous-page"}, {"FNB", "backward-character"},
      {"FNL", "redraw-display"}, {"FNF", "forward-character"}, {"FN>", "end-of-file"},
      {"FNN", "next-line"}, {"FNV", "next-page"}, {"FNC", "insert-space"},
      {"FND", "delete-next-character"}, {"FN^B", "previous-word"}, {"FN^F", "next-word"},
      {"FN^Z", "previous-paragraph"}, {"FN^V", "next-paragraph"},
      {"^?", "delete-previous-character"},
  };
  // The slot expected for the next binding that exists; it advances only for commands that are
  // found.
  int slot = 0;
  for (const auto& d : defaults) {
    // A command that is missing takes no slot. If the first row were skipped, the second would be
    // expected in slot 0, so the position in this list and the slot may drift apart.
    if (fncmatch(d.command) == nullptr) continue;
    const KeyBinding* kp = getbind(code_of(d.key));
    // The entry is used in the checks below, so the test stops here when the key is not bound.
    ASSERT_NE(kp, nullptr) << d.key;
    EXPECT_EQ(kp->kind, BIND_COMMAND) << d.key;
    EXPECT_STREQ(getfname(kp), d.command) << d.key;
    // The pointer difference is the entry's index in the table, which checks the order and not
    // just the presence of the binding.
    EXPECT_EQ(kp - keytab, slot) << d.key;
    ++slot;
  }
  // Every row found has been counted, so a larger number here means a binding that the list above
  // does not mention.
  EXPECT_EQ(live_bindings(), slot);

  std::set<int> codes;
  for (int i = 0; keytab[i].kind != BIND_NONE; ++i) {
    // insert() reports false for a code already in the set. A lookup by code returns a single
    // entry, so a second one with the same code could not be reached.
    EXPECT_TRUE(codes.insert(keytab[i].code).second) << "twice: " << keytab[i].code;
    EXPECT_NE(getfname(&keytab[i]), nullptr) << keytab[i].code;
  }
  // The last index is MAX_BINDINGS itself: there is one slot more than there may be bindings,
  // which leaves an empty entry to end the loops even when the table is full.
  for (int i = live_bindings(); i <= MAX_BINDINGS; ++i) EXPECT_EQ(keytab[i].kind, BIND_NONE) << i;
}

TEST(Keytab, ResetBindsEveryHookToNopAndTheWrapHookToWrapWord) {
  // The hooks are bindings of their own outside the key table, yet the same reset has to set them;
  // otherwise one changed by an earlier test would keep its value.
  keytab_reset();
  for (const KeyBinding* hook : {&readhook, &cmdhook, &writehook, &exbhook, &bufhook, &exithook}) {
    EXPECT_EQ(hook->kind, BIND_COMMAND);
    EXPECT_STREQ(getfname(hook), "nop");
  }
  EXPECT_EQ(wraphook.kind, BIND_COMMAND);
  EXPECT_STREQ(getfname(&wraphook), "wrap-word");
}

TEST(Keytab, GetfnameOfNothing) {
  // An entry of kind BIND_NONE has no name, and neither has a null pointer. getfname() can
  // therefore be given the result of getbind() directly, even for an unbound key.
  KeyBinding none{0, BIND_NONE, {nullptr}};
  EXPECT_EQ(getfname(&none), nullptr);
  EXPECT_EQ(getfname(nullptr), nullptr);
  // ^XQ is free by default. An unbound code gives null, not a pointer to the empty entry that ends
  // the table.
  EXPECT_EQ(getbind(KEY_CTLX | 'Q'), nullptr);
}

TEST(Keytab, UnbindingMovesTheLastBindingIntoTheHole) {
  keytab_reset();
  int count = live_bindings();
  // Both are copies, because the removal overwrites slot 0 and empties the last slot, and the
  // checks need the old contents.
  KeyBinding first = keytab[0];
  KeyBinding last = keytab[count - 1];
  // The order of the bindings is not kept: the last one, at count - 1, moves to slot 0 and its old
  // slot becomes empty. Nothing else has to shift, and the table stays packed.
  EXPECT_EQ(unbindchar(first.code), TRUE);
  EXPECT_EQ(keytab[0].code, last.code);
  EXPECT_EQ(keytab[0].target.command, last.target.command);
  EXPECT_EQ(keytab[count - 1].kind, BIND_NONE);
  EXPECT_EQ(live_bindings(), count - 1);
  EXPECT_EQ(getbind(first.code), nullptr);
  // The code is gone, so a second removal reports FALSE and leaves the table alone.
  EXPECT_EQ(unbindchar(first.code), FALSE);
  // The last binding itself leaves no hole.
  int tail = keytab[count - 2].code;
  // After the first removal the last live entry is at count - 2. Removing it only empties its
  // slot, as there is nothing to move into its place.
  EXPECT_EQ(unbindchar(tail), TRUE);
  EXPECT_EQ(live_bindings(), count - 2);
  EXPECT_EQ(getbind(tail), nullptr);
}

TEST(Keytab, UnbindBufDropsEveryBindingToThatBuffer) {
  keytab_reset();
  // The two buffers are never filled; they serve only as two distinct addresses to bind to.
  Buffer mine{}, other{};
  // The first free slot. The entries are written straight into the table from here, and the empty
  // slot behind the sixth still ends it.
  int n = live_bindings();
  // Procedure bindings at the end, including two in a row for the same buffer and the last slot.
  const struct {
    int code;
    Buffer* bp;
  } procs[] = {{KEY_ALT | 'a', &mine}, {KEY_ALT | 'b', &other}, {KEY_ALT | 'c', &mine},
               {KEY_ALT | 'd', &mine}, {KEY_ALT | 'e', &other}, {KEY_ALT | 'f', &mine}};
  for (const auto& p : procs) {
    // The braces set only the first member of `target`, so the procedure is stored in a second
    // step.
    keytab[n] = KeyBinding{p.code, BIND_PROCEDURE, {nullptr}};
    keytab[n++].target.procedure = p.bp;
  }
  // Removal fills a hole with the last entry, which may belong to the same buffer: taking out "a"
  // brings "f" into its slot, and that one has to go too. A scan that stepped on after each
  // removal would miss it.
  unbind_buf(&mine);
  // Four of the six entries, a, c, d and f, belong to `mine`.
  EXPECT_EQ(live_bindings(), n - 4);
  for (const auto& p : procs) {
    const KeyBinding* kp = getbind(p.code);
    if (p.bp == &mine) {
      EXPECT_EQ(kp, nullptr) << p.code;
    } else {
      // The entries of the other buffer may have moved to other slots, so they are looked up by
      // code and not by position.
      ASSERT_NE(kp, nullptr) << p.code;
      EXPECT_EQ(kp->target.procedure, &other);
    }
  }
  // A command binding from the defaults is still there, so only procedure bindings to that buffer
  // were dropped.
  EXPECT_STREQ(getfname(getbind(KEY_CTRL | 'A')), "beginning-of-line");
}

}  // namespace
