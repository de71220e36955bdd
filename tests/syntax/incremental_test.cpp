// The tree kept up to date edit by edit colours the text exactly as a parse of the same
// text from nothing does: a random editing session through the editor's own commands
// (typing, kills and yanks, undo, narrowing, replace, fill, inserted files) is compared
// with a fresh parse after every step.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "commands/buffercmds.h"
#include "dispatch/macro/cmdline.h"
#include "support/editor_harness.h"
#include "syntax/highlight.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/linenum.h"

namespace {

// The colour of every byte of a buffer's text (0 for a line break), with the spans where
// its parse found errors.
struct Coloured {
  std::vector<uint8_t> colours;
  std::vector<ByteSpan> errors;
};

int line_count(const Buffer* bp) {
  int n = 0;
  for (const Line* lp = bp->first(); lp != bp->header; lp = lp->next) ++n;
  return n;
}

Coloured colours_of(Buffer* bp) {
  int rows = line_count(bp);
  colour_rows(bp, bp->first(), rows);
  while (syntax_pending()) syntax_step(1000000);
  Coloured out;
  if (!colour_rows(bp, bp->first(), rows)) return out;
  for (int i = 0; i < rows; ++i) {
    int len = 0;
    const uint8_t* c = row_colours(i, &len);
    out.colours.insert(out.colours.end(), c, c + len);
    out.colours.push_back(0);
  }
  out.errors = error_spans(bp);
  return out;
}

// The same text in a buffer of its own, parsed from nothing.
Coloured fresh_colours(const char* language) {
  Buffer* fresh = bfind("[fresh parse]", TRUE, BUF_INVISIBLE);
  bclear(fresh);
  for (const Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) addline(fresh, lp->text(), lp->used);
  set_buffer_language(fresh, language);
  Coloured out = colours_of(fresh);
  bclear(fresh);
  return out;
}

// Where either parse met an error, two parses may recover differently: those bytes are
// left out of the comparison. A tree edited at a wrong place shows outside them.
void mask_errors(Coloured& a, Coloured& b) {
  for (const auto* errors : {&a.errors, &b.errors})
    for (const ByteSpan& span : *errors)
      for (uint32_t i = span.start; i < span.end && i < a.colours.size() && i < b.colours.size(); ++i)
        a.colours[i] = b.colours[i] = 0xFF;
}

Line* random_line(std::mt19937& rng) {
  int n = line_count(curbp);
  return n == 0 ? curbp->header : line_at(curbp, 1 + static_cast<int>(rng() % n));
}

void move_randomly(std::mt19937& rng) {
  Line* lp = random_line(rng);
  curwp->point_line = lp;
  curwp->point_offset = lp == curbp->header ? 0 : static_cast<int>(rng() % (lp->used + 1));
}

void mark_randomly(std::mt19937& rng) {
  Line* lp = random_line(rng);
  curwp->mark_line[0] = lp;
  curwp->mark_offset[0] = lp == curbp->header ? 0 : static_cast<int>(rng() % (lp->used + 1));
}

// Pieces of C, whole and broken: comments and strings that open or close across lines.
const char* const pieces[] = {
    "int x = 1;\r",  "/* open", "close */", "\"str", "ing\"", "{\r", "}\r", "#define M(a) (a)\r", "\r",
    "if (x) {\r  return 2;\r}\r", "// note\r", "char c = '\\n';", "x", "struct s { int a; };\r", "\\\r",
};

// One step of the session; its name, for the failure report.
std::string random_step(std::mt19937& rng, const std::string& file) {
  move_randomly(rng);
  switch (rng() % 12) {
    case 0:
    case 1: {
      const char* piece = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
      linstr(piece);
      return std::string("insert ") + piece;
    }
    case 2: {
      long n = static_cast<long>(rng() % 40) - 20;
      ldelete(n == 0 ? 1 : n, TRUE);
      return "delete " + std::to_string(n);
    }
    case 3: lnewline(); return "newline";
    case 4:
      curwp->point_offset = curwp->point_line == curbp->header ? 0 : curwp->point_line->used;
      ldelnewline();
      return "join";
    case 5: docmd("undo"); return "undo";
    case 6: docmd("yank"); return "yank";
    case 7:
      mark_randomly(rng);
      docmd((curbp->flags & BUF_NARROWED) ? "widen-from-region" : "narrow-to-region");
      return "narrow or widen";
    case 8: docmd("replace-string \"int\" \"long\""); return "replace";
    case 9: docmd("fill-paragraph"); return "fill";
    case 10: docmd(("insert-file " + file).c_str()); return "insert-file";
    default:
      mark_randomly(rng);
      docmd(rng() % 2 ? "kill-region" : "case-word-upper");
      return "kill-region or case-word-upper";
  }
}

TEST(IncrementalParse, ColoursAsAFreshParseAfterEveryStepOfARandomSession) {
  std::string file = temp_file("inserted.c", "/* inserted */\nstatic int f(void) { return \"s\"[0]; }\n");
  for (unsigned seed : {1u, 2u, 3u}) {
    EditorHarness ed;
    EditorHarness::set_text("#include <stdio.h>\n/* a\n comment */\nint main(void) {\n  return 0;\n}\n");
    ASSERT_TRUE(set_buffer_language(curbp, "c"));
    std::mt19937 rng(seed);
    std::vector<std::string> steps;
    for (int i = 0; i < 250; ++i) {
      steps.push_back(random_step(rng, file));
      Coloured kept = colours_of(curbp);
      Coloured fresh = fresh_colours("c");
      mask_errors(kept, fresh);
      if (kept.colours != fresh.colours) {
        std::string log;
        for (const std::string& s : steps) log += "  " + s + "\n";
        FAIL() << "seed " << seed << ", after:\n" << log << "text:\n" << EditorHarness::buffer_text();
      }
    }
  }
}

// Text no grammar makes sense of: every byte value, NUL among them, a long line, comments
// and strings that never close, in every language. Colours may be anything, but they
// cover the lines as a fresh parse's do, the tree stays within the text, and nothing fails.
TEST(IncrementalParse, BadInputOfEveryKindIsColouredWithoutFault) {
  std::string binary;
  for (int b = 0; b < 256; ++b) binary += static_cast<char>(b == '\r' ? 'r' : b);
  const std::string bad[] = {binary, std::string(33000, 'x') + "/*", "\xff\xfe\xc3(\xe2\x28\xa1", "\"\"\"'''",
                             std::string("a\0b\0", 4), "\r*/\r", "$(( ${ `"};
  for (const char* language : {"c", "cpp", "bash", "python", "json", "make"}) {
    EditorHarness ed;
    EditorHarness::set_text("start\n");
    ASSERT_TRUE(set_buffer_language(curbp, language));
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i) {
      move_randomly(rng);
      if (rng() % 3 == 0) {
        ldelete(static_cast<long>(rng() % 200) - 100, FALSE);
      } else {
        const std::string& piece = bad[rng() % (sizeof bad / sizeof bad[0])];
        linstr(piece.data(), static_cast<long>(piece.size()));
      }
      Coloured kept = colours_of(curbp);
      Coloured fresh = fresh_colours(language);
      ASSERT_EQ(kept.colours.size(), fresh.colours.size()) << language << " step " << i;
      uint32_t text_size = 0;
      for (const Line* lp = curbp->first(); lp != curbp->header; lp = lp->next) text_size += lp->used + 1;
      for (const ByteSpan& span : kept.errors) ASSERT_LE(span.end, text_size) << language;
    }
  }
}

// The first parse of a text over a megabyte runs on a thread of its own: edits made while
// it runs reach its tree (one opens a comment that recolours the next line), and a buffer
// let go of meanwhile stops it cleanly.
TEST(IncrementalParse, EditsMadeDuringAFirstParseOnItsOwnThreadReachItsTree) {
  std::string text;
  while (text.size() <= (1u << 20) + 4096) text += "/* note */\nstatic int f(void) { return \"s\"[0] + 42; }\n";
  {
    EditorHarness ed;
    EditorHarness::set_text(text);
    ASSERT_TRUE(set_buffer_language(curbp, "c"));
    ASSERT_FALSE(colour_rows(curbp, curbp->first(), 10)) << "nothing coloured while the thread parses";
    ASSERT_TRUE(syntax_pending());
    curwp->point_line = line_at(curbp, 2);
    curwp->point_offset = 0;
    linstr("/* ", 3);  // up to the next line's "*/"
    curwp->point_line = line_at(curbp, line_count(curbp) - 3);
    curwp->point_offset = 0;
    linstr("int b;", 6);
    lnewline();
    Coloured kept = colours_of(curbp);
    Coloured fresh = fresh_colours("c");
    ASSERT_FALSE(kept.colours.empty());
    mask_errors(kept, fresh);
    EXPECT_TRUE(kept.colours == fresh.colours);
    EXPECT_EQ(kept.colours[11 + 3 + 7], kept.colours[0]) << "\"int\" of the second line is in the comment";
  }
  {
    EditorHarness ed;  // the editor ends while the thread parses
    EditorHarness::set_text(text);
    ASSERT_TRUE(set_buffer_language(curbp, "c"));
    colour_rows(curbp, curbp->first(), 10);
  }
  EditorHarness ed;
  EditorHarness::set_text(text);
  ASSERT_TRUE(set_buffer_language(curbp, "c"));
  colour_rows(curbp, curbp->first(), 10);
  bclear(curbp);
  EXPECT_FALSE(syntax_pending());
}

}  // namespace
