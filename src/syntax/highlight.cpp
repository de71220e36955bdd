#include "syntax/highlight.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/upcalls.h"
#include "syntax/captures.h"
#include "syntax/grammar_table.h"
#include "syntax/languages.h"
#include "text/edits.h"

constexpr long DEFAULT_SIZE_LIMIT = 8L << 20;
bool syntax_enabled = true;
long syntax_size_limit = DEFAULT_SIZE_LIMIT;

namespace {

constexpr uint64_t SLICE_MICROS = 5000;  // one slice of a parse: typing waits no longer
// A re-parse after edits runs between keys, first in a time short enough that a key typed
// meanwhile is not held up, then in twice the time after each try that ran out, beyond
// one slice without a limit; the edited tree colours the screen until it is done.
constexpr uint64_t REPARSE_FIRST_MICROS = 20;
// The first parse of a longer text runs on a thread of its own: this tree-sitter ends a
// parse with a step its time limit does not interrupt, long for a large text.
constexpr long THREAD_PARSE_BYTES = 1L << 20;
constexpr std::size_t KEPT_ROWS_MAX = 4096;  // rows' colours kept, at most
constexpr int INVALIDATED_LINES_MAX = 2000;  // beyond, every kept row is forgotten at once
constexpr int COLOURED_LINE_BYTES = 16384;  // of a longer line only its start is coloured
constexpr int PREDICATE_TEXT_MAX = 1024;    // a capture's text that a #match? looks at
constexpr uint32_t MAX_PARSED_BYTES = 1u << 31;  // tree-sitter counts bytes in 32 bits

// A #match?, #not-match?, #eq? or #not-eq? of a pattern: the queries' own conditions,
// which the query engine leaves to its caller.
struct Predicate {
  bool negated = false;
  bool is_match = false;
  uint32_t capture = 0;
  std::string text;  // #eq?'s text
  std::regex pattern;
};

struct Grammar {
  const GrammarEntry* entry = nullptr;
  bool tried = false;
  bool failed = false;
  TSQuery* query = nullptr;
  std::vector<std::vector<Predicate>> predicates;  // by pattern index
  std::vector<int> colours;                        // by capture index
  unsigned colours_version = 0;
};

// Lives as long as the program, with the queries loaded into it.
std::vector<Grammar>& grammars() {
  static auto* all = [] {
    auto* list = new std::vector<Grammar>(static_cast<std::size_t>(grammar_count));
    for (int i = 0; i < grammar_count; ++i) (*list)[i].entry = &grammar_table[i];
    return list;
  }();
  return *all;
}

Grammar* grammar_named(std::string_view name) {
  for (Grammar& g : grammars())
    if (name == g.entry->name) return &g;
  return nullptr;
}

std::string_view step_text(const TSQuery* query, const TSQueryPredicateStep& step) {
  uint32_t len = 0;
  const char* s = ts_query_string_value_for_id(query, step.value_id, &len);
  return {s, len};
}

// Predicates of one pattern; those of an unknown kind are left out (they hold).
std::vector<Predicate> pattern_predicates(const TSQuery* query, uint32_t pattern) {
  std::vector<Predicate> out;
  uint32_t count = 0;
  const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query, pattern, &count);
  for (uint32_t i = 0; i < count;) {
    uint32_t end = i;
    while (end < count && steps[end].type != TSQueryPredicateStepTypeDone) ++end;
    if (end - i == 3 && steps[i].type == TSQueryPredicateStepTypeString &&
        steps[i + 1].type == TSQueryPredicateStepTypeCapture && steps[i + 2].type == TSQueryPredicateStepTypeString) {
      std::string_view name = step_text(query, steps[i]);
      Predicate p;
      p.negated = name.substr(0, 4) == "not-";
      if (p.negated) name.remove_prefix(4);
      p.capture = steps[i + 1].value_id;
      p.text = std::string(step_text(query, steps[i + 2]));
      p.is_match = name == "match?";
      bool known = p.is_match || name == "eq?";
      if (p.is_match) {
        try {
          p.pattern = std::regex(p.text, std::regex::ECMAScript | std::regex::optimize);
        } catch (const std::regex_error&) {
          known = false;
        }
      }
      if (known) out.push_back(std::move(p));
    }
    i = end + 1;
  }
  return out;
}

bool load(Grammar& g) {
  if (g.tried) return !g.failed;
  g.tried = true;
  const TSLanguage* language = g.entry->language();
  uint32_t version = ts_language_version(language);
  if (version < TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION || version > TREE_SITTER_LANGUAGE_VERSION) {
    g.failed = true;
    upcalls.mlwrite("[No colours for %s: its grammar does not load]", g.entry->name);
    return false;
  }
  uint32_t error_offset = 0;
  TSQueryError error = TSQueryErrorNone;
  g.query = ts_query_new(language, g.entry->query, static_cast<uint32_t>(g.entry->query_len), &error_offset, &error);
  if (g.query == nullptr) {
    g.failed = true;
    upcalls.mlwrite("[No colours for %s: its highlight query fails at %d]", g.entry->name, static_cast<int>(error_offset));
    return false;
  }
  for (uint32_t i = 0; i < ts_query_pattern_count(g.query); ++i) g.predicates.push_back(pattern_predicates(g.query, i));
  g.colours_version = capture_colours_version() + 1;  // built at first use
  return true;
}

// The colour of each capture, built again after a colour was set.
const std::vector<int>& capture_colours(Grammar& g) {
  if (g.colours_version == capture_colours_version() && !g.colours.empty()) return g.colours;
  g.colours.clear();
  for (uint32_t i = 0; i < ts_query_capture_count(g.query); ++i) {
    uint32_t len = 0;
    const char* name = ts_query_capture_name_for_id(g.query, i, &len);
    g.colours.push_back(capture_colour(std::string_view(name, len)));
  }
  g.colours_version = capture_colours_version();
  return g.colours;
}

// A line whose start is known: its first byte and its row in the buffer's text.
struct Place {
  Line* lp = nullptr;  // null: the first line, at 0
  uint32_t byte = 0;
  uint32_t row = 0;
};

// A first parse on a thread of its own, from a copy of the text, as the line ring is
// never read off the editor's thread. The edits made meanwhile wait to be made to its tree.
struct FirstParse {
  std::string text;
  std::atomic<std::size_t> cancel{0};
  std::vector<TSInputEdit> edits;
  std::future<TSTree*> tree;

  ~FirstParse() {
    cancel = 1;
    if (!tree.valid()) return;
    if (TSTree* made = tree.get()) ts_tree_delete(made);
  }
};

struct Parse {
  Buffer* bp = nullptr;
  Grammar* grammar = nullptr;
  bool by_hand = false;  // the language was set, not chosen by the file
  TSParser* parser = nullptr;
  TSTree* tree = nullptr;  // the last complete tree, edited since when stale
  bool stale = true;
  bool in_progress = false;  // a parse stopped by its time limit waits to be continued
  bool fresh = true;         // the tree, if any, no longer fits the text: parse from nothing
  long total = -1;           // bytes of the text; -1 when to be counted
  bool total_at_least = false;  // counting stopped past the limit: total is a floor
  Place anchor;              // kept where no change can move it
  Place reading;             // where the parser's reads last were
  std::string scratch;       // a line with NUL bytes, given to the parser as spaces
  // The colours of lines as the tree gives them: a line is queried again only once it
  // was edited or a new tree changed around it.
  std::unordered_map<const Line*, std::vector<uint8_t>> kept;
  unsigned kept_version = 0;  // of the capture colours they were made with
  uint64_t reparse_micros = REPARSE_FIRST_MICROS;  // the next try's limit; 0 for none
  std::unique_ptr<FirstParse> first;

  ~Parse() {
    first.reset();  // stops and waits for the thread before anything it may use goes
    if (tree != nullptr) ts_tree_delete(tree);
    if (parser != nullptr) ts_parser_delete(parser);
  }

  void forget_tree() {
    if (tree != nullptr) ts_tree_delete(tree);
    tree = nullptr;
    if (in_progress) ts_parser_reset(parser);
    in_progress = false;
    first.reset();
    stale = fresh = true;
    total = -1;
    total_at_least = false;
    anchor = reading = Place{};
    kept.clear();
  }
};

std::unordered_map<const Buffer*, std::unique_ptr<Parse>> parses;

Parse* parse_of(const Buffer* bp) {
  auto it = parses.find(bp);
  return it == parses.end() ? nullptr : it->second.get();
}

Place resolved(const Parse& p, Place at) { return at.lp != nullptr ? at : Place{p.bp->header->next, 0, 0}; }

// Where target starts, walking from `from` both ways at once: the cost is the distance.
// False when target is not in the ring.
bool locate(const Parse& p, Place from, const Line* target, Place* out) {
  const Line* hdr = p.bp->header;
  Place fwd = resolved(p, from), back = fwd;
  bool fwd_done = false, back_done = false;
  while (!fwd_done || !back_done) {
    if (fwd.lp == target) return *out = fwd, true;
    if (back.lp == target) return *out = back, true;
    if (fwd.lp == hdr) {
      fwd_done = true;
    } else if (!fwd_done) {
      fwd.byte += static_cast<uint32_t>(fwd.lp->used) + 1;
      ++fwd.row;
      fwd.lp = fwd.lp->next;
    }
    if (back.lp == hdr->next) {
      back_done = true;
    } else if (!back_done) {
      back.lp = back.lp->prev;
      back.byte -= static_cast<uint32_t>(back.lp->used) + 1;
      --back.row;
    }
  }
  return false;
}

// The line before lp, whose start a change at lp leaves where it is.
Place before(const Parse& p, const Place& at) {
  Line* prev = at.lp->prev;
  if (prev == p.bp->header || at.lp == p.bp->header->next) return Place{};
  return Place{prev, at.byte - static_cast<uint32_t>(prev->used) - 1, at.row - 1};
}

// The bytes of the text, counted no further than just past `stop`.
long count_bytes(const Buffer* bp, long stop) {
  long total = 0;
  for (const Line* lp = bp->header->next; lp != bp->header && total <= stop; lp = lp->next) total += lp->used + 1L;
  return total;
}

// The line that holds byte, walking from `from`; false past the end of the text.
bool line_at_byte(const Parse& p, Place from, uint32_t byte, Place* out) {
  const Line* hdr = p.bp->header;
  Place at = resolved(p, from);
  while (byte < at.byte && at.lp != hdr->next) {
    at.lp = at.lp->prev;
    at.byte -= static_cast<uint32_t>(at.lp->used) + 1;
    --at.row;
  }
  while (at.lp != hdr && byte >= at.byte + static_cast<uint32_t>(at.lp->used) + 1) {
    at.byte += static_cast<uint32_t>(at.lp->used) + 1;
    ++at.row;
    at.lp = at.lp->next;
  }
  *out = at;
  return at.lp != hdr;
}

// ---- the text as the parser reads it: the line ring, one line (and its break) a chunk

const char* read_text(void* payload, uint32_t byte, TSPoint, uint32_t* bytes_read) {
  Parse& p = *static_cast<Parse*>(payload);
  Place at;
  bool inside = line_at_byte(p, p.reading, byte, &at);
  p.reading = at;
  if (!inside || byte < at.byte) {
    *bytes_read = 0;
    return "";
  }
  uint32_t offset = byte - at.byte;
  if (offset >= static_cast<uint32_t>(at.lp->used)) {
    *bytes_read = 1;
    return "\n";
  }
  const char* text = at.lp->text() + offset;
  uint32_t len = static_cast<uint32_t>(at.lp->used) - offset;
  if (std::memchr(text, '\0', len) != nullptr) {
    p.scratch.assign(text, len);
    std::replace(p.scratch.begin(), p.scratch.end(), '\0', ' ');
    text = p.scratch.data();
  }
  *bytes_read = len;
  return text;
}

// The bytes [start, end) of the text, at most PREDICATE_TEXT_MAX of them.
std::string text_between(Parse& p, uint32_t start, uint32_t end) {
  std::string out;
  end = std::min(end, start + PREDICATE_TEXT_MAX);
  while (start < end) {
    uint32_t n = 0;
    const char* chunk = read_text(&p, start, TSPoint{}, &n);
    if (n == 0) break;
    n = std::min(n, end - start);
    out.append(chunk, n);
    start += n;
  }
  return out;
}

// The kept rows where the new tree differs from the edited old one are queried again.
void forget_changed_rows(Parse& p, const TSTree* old_tree, const TSTree* new_tree) {
  if (p.kept.empty()) return;
  uint32_t count = 0;
  TSRange* ranges = ts_tree_get_changed_ranges(old_tree, new_tree, &count);
  for (uint32_t i = 0; i < count && !p.kept.empty(); ++i) {
    Place at;
    if (!line_at_byte(p, p.anchor, ranges[i].start_byte, &at)) continue;
    int lines = 0;
    for (; at.lp != p.bp->header && at.byte <= ranges[i].end_byte; at.lp = at.lp->next, ++lines) {
      if (lines == INVALIDATED_LINES_MAX) {
        p.kept.clear();
        break;
      }
      p.kept.erase(at.lp);
      at.byte += static_cast<uint32_t>(at.lp->used) + 1;
    }
  }
  std::free(ranges);
}

// Runs (or continues) the parse for at most micros; true when a tree is complete.
bool run_parse(Parse& p, uint64_t micros) {
  if (p.parser == nullptr) {
    p.parser = ts_parser_new();
    ts_parser_set_language(p.parser, p.grammar->entry->language());
  }
  ts_parser_set_timeout_micros(p.parser, micros);
  TSInput input{&p, read_text, TSInputEncodingUTF8};
  TSTree* made = ts_parser_parse(p.parser, p.fresh ? nullptr : p.tree, input);
  if (made == nullptr && !p.fresh) {
    // Begun again, not resumed: resumed over an old tree, this tree-sitter may build
    // another tree than a parse from the start does.
    ts_parser_reset(p.parser);
    p.reparse_micros = p.reparse_micros >= SLICE_MICROS ? 0 : p.reparse_micros * 2;
    return false;
  }
  if (made == nullptr) {
    p.in_progress = true;
    return false;
  }
  p.reparse_micros = REPARSE_FIRST_MICROS;
  if (p.tree != nullptr) {
    if (!p.fresh) forget_changed_rows(p, p.tree, made);
    ts_tree_delete(p.tree);
  }
  p.tree = made;
  p.stale = p.in_progress = p.fresh = false;
  return true;
}

TSTree* parse_copy(const TSLanguage* language, const std::string* text, const std::atomic<std::size_t>* cancel) {
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, language);
  ts_parser_set_cancellation_flag(parser, reinterpret_cast<const std::size_t*>(cancel));
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text->data(), static_cast<uint32_t>(text->size()));
  ts_parser_delete(parser);
  return tree;
}

// False when no thread can be had: the parse then runs in slices as for a smaller text.
bool start_first_parse(Parse& p) {
  auto job = std::make_unique<FirstParse>();
  job->text.reserve(static_cast<std::size_t>(p.total));
  for (const Line* lp = p.bp->header->next; lp != p.bp->header; lp = lp->next) {
    std::size_t from = job->text.size();
    job->text.append(lp->text(), static_cast<std::size_t>(lp->used));
    if (std::memchr(lp->text(), '\0', static_cast<std::size_t>(lp->used)) != nullptr)
      std::replace(job->text.begin() + static_cast<long>(from), job->text.end(), '\0', ' ');
    job->text.push_back('\n');
  }
  try {
    job->tree = std::async(std::launch::async, parse_copy, p.grammar->entry->language(), &job->text, &job->cancel);
  } catch (const std::system_error&) {
    return false;
  }
  p.first = std::move(job);
  p.anchor = p.reading = Place{};
  return true;
}

// Waits for the thread up to micros; once it is done its tree, with the edits made
// meanwhile, is the parse's own, and the parse is complete unless edits came.
bool take_first_parse(Parse& p, long micros) {
  if (p.first->tree.wait_for(std::chrono::microseconds(micros)) != std::future_status::ready) return false;
  TSTree* made = p.first->tree.get();
  std::vector<TSInputEdit> edits = std::move(p.first->edits);
  p.first.reset();
  if (made == nullptr) return false;
  for (const TSInputEdit& edit : edits) ts_tree_edit(made, &edit);
  p.tree = made;
  p.fresh = false;
  p.stale = !edits.empty();
  return true;
}

bool too_big(Parse& p) {
  long limit = std::min<long>(syntax_size_limit, MAX_PARSED_BYTES);
  // Edits keep a floor a floor; once it is no longer over the limit the text is counted again.
  if (p.total_at_least && p.total <= limit) p.total = -1;
  if (p.total < 0) {
    p.total = count_bytes(p.bp, limit);
    p.total_at_least = p.total > limit;
  }
  return p.total > limit;
}

// A tree to colour with: the latest, or the last one edited while a new one is made.
// The size comes first, so that a text over the limit never costs its grammar's query.
const TSTree* usable_tree(Parse& p) {
  if (p.grammar == nullptr) return nullptr;
  if (too_big(p)) {
    if (p.tree != nullptr || p.in_progress) p.forget_tree();
    return nullptr;
  }
  if (!load(*p.grammar)) return nullptr;
  if (p.stale && p.fresh && p.first == nullptr) {
    if (p.in_progress || p.total <= THREAD_PARSE_BYTES || !start_first_parse(p)) run_parse(p, SLICE_MICROS);
  }
  return p.fresh ? nullptr : p.tree;
}

// ---- the listener of text changes

void on_changing(Buffer* bp, const TextChange& c) {
  Parse* p = parse_of(bp);
  if (p == nullptr || p->grammar == nullptr) return;
  if (p->in_progress) {
    ts_parser_reset(p->parser);
    p->in_progress = false;
  }
  p->stale = true;
  p->reading = Place{};
  p->kept.erase(c.lp);
  p->reparse_micros = REPARSE_FIRST_MICROS;  // keys are coming: short tries again
  long delta = static_cast<long>(c.added) + c.added_break - c.removed - c.removed_break;
  if (p->total >= 0) p->total += delta;
  if (p->fresh && p->first == nullptr) {
    p->anchor = Place{};
    return;
  }
  Place at;
  if (!locate(*p, p->anchor, c.lp, &at)) {
    p->forget_tree();
    return;
  }
  uint32_t start = at.byte + static_cast<uint32_t>(c.offset);
  uint32_t column = static_cast<uint32_t>(c.offset);
  TSInputEdit edit{};
  edit.start_byte = start;
  edit.old_end_byte = start + static_cast<uint32_t>(c.removed) + (c.removed_break ? 1 : 0);
  edit.new_end_byte = start + static_cast<uint32_t>(c.added) + (c.added_break ? 1 : 0);
  edit.start_point = {at.row, column};
  edit.old_end_point = c.removed_break ? TSPoint{at.row + 1, 0} : TSPoint{at.row, column + static_cast<uint32_t>(c.removed)};
  edit.new_end_point = c.added_break ? TSPoint{at.row + 1, 0} : TSPoint{at.row, column + static_cast<uint32_t>(c.added)};
  if (p->tree != nullptr) ts_tree_edit(p->tree, &edit);
  if (p->first != nullptr) p->first->edits.push_back(edit);
  p->anchor = before(*p, at);
  p->reading = p->anchor;  // the parse reads again from about here
}

void keep_off(Parse& p, Line* lp) {
  p.kept.erase(lp);
  if (p.anchor.lp == lp) p.anchor = before(p, p.anchor);
  if (p.reading.lp == lp) p.reading = Place{};
}

void on_unlinking(Buffer* bp, Line* lp) {
  if (bp != nullptr) {
    if (Parse* p = parse_of(bp)) keep_off(*p, lp);
    return;
  }
  for (auto& entry : parses) keep_off(*entry.second, lp);
}

void on_replaced(Buffer* bp, Line* old, Line* fresh) {
  Parse* p = parse_of(bp);
  if (p == nullptr) return;
  p->kept.erase(old);
  p->kept.erase(fresh);
  if (p->anchor.lp == old) p->anchor.lp = fresh;
  if (p->reading.lp == old) p->reading.lp = fresh;
}

void on_relinked(Buffer* bp, bool cleared) {
  if (cleared) {
    parses.erase(bp);
    return;
  }
  if (Parse* p = parse_of(bp)) p->forget_tree();
  choose_language(bp);
}

// ---- colours of rows

struct RowSpan {
  uint32_t byte;  // where the row's line starts
  const Line* lp;
  bool queried;  // not kept: its colours come from the query now
  std::vector<uint8_t> colours;
};
std::vector<RowSpan> shown_rows;
int shown_count = 0;

struct Painted {
  uint32_t start, end;
  uint32_t pattern;
  int colour;
};

bool predicates_hold(Parse& p, const Grammar& g, const TSQueryMatch& match) {
  for (const Predicate& pred : g.predicates[match.pattern_index]) {
    for (uint16_t i = 0; i < match.capture_count; ++i) {
      if (match.captures[i].index != pred.capture) continue;
      TSNode node = match.captures[i].node;
      std::string text = text_between(p, ts_node_start_byte(node), ts_node_end_byte(node));
      bool holds = pred.is_match ? std::regex_search(text, pred.pattern) : text == pred.text;
      if (holds == pred.negated) return false;
    }
  }
  return true;
}

// The captures within one node over [start, end), each with its colour.
void collect_in(Parse& p, TSNode node, uint32_t start, uint32_t end, std::vector<Painted>& out) {
  Grammar& g = *p.grammar;
  const std::vector<int>& colours = capture_colours(g);
  static TSQueryCursor* cursor = ts_query_cursor_new();
  ts_query_cursor_set_byte_range(cursor, start, end);
  ts_query_cursor_exec(cursor, g.query, node);
  TSQueryMatch match;
  uint32_t index = 0;
  while (ts_query_cursor_next_capture(cursor, &match, &index)) {
    if (!predicates_hold(p, g, match)) continue;
    const TSQueryCapture& capture = match.captures[index];
    uint32_t s = ts_node_start_byte(capture.node), e = ts_node_end_byte(capture.node);
    if (s < e) out.push_back({s, e, match.pattern_index, colours[capture.index]});
  }
}

// The captures over [start, end). The query runs on each top-level node there, found
// from the root by byte: run on the root it would step over every node before the rows.
void collect(Parse& p, const TSTree* tree, uint32_t start, uint32_t end, std::vector<Painted>& out) {
  TSNode root = ts_tree_root_node(tree);
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  if (ts_tree_cursor_goto_first_child_for_byte(&cursor, start) < 0) {
    collect_in(p, root, start, end, out);
  } else {
    do {
      TSNode node = ts_tree_cursor_current_node(&cursor);
      if (ts_node_start_byte(node) >= end) break;
      collect_in(p, node, start, end, out);
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  ts_tree_cursor_delete(&cursor);
}

// Outer nodes first, and for one node its patterns in order: what comes later is drawn
// over what came before, as the queries are written.
void paint(std::vector<Painted>& spans) {
  std::stable_sort(spans.begin(), spans.end(), [](const Painted& a, const Painted& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end > b.end;
    return a.pattern < b.pattern;
  });
  for (const Painted& span : spans) {
    auto first = std::upper_bound(shown_rows.begin(), shown_rows.begin() + shown_count, span.start,
                                  [](uint32_t byte, const RowSpan& row) { return byte < row.byte; });
    if (first != shown_rows.begin()) --first;
    for (auto row = first; row != shown_rows.begin() + shown_count && row->byte < span.end; ++row) {
      if (!row->queried) continue;  // a span reaching into a kept row lacks that row's inner ones
      uint32_t len = static_cast<uint32_t>(row->colours.size());
      uint32_t from = span.start > row->byte ? span.start - row->byte : 0;
      uint32_t to = std::min(span.end - row->byte, len);
      if (from < to) std::fill(row->colours.begin() + from, row->colours.begin() + to, static_cast<uint8_t>(span.colour + 1));
    }
  }
}

}  // namespace

void syntax_init() {
  syntax_enabled = true;
  syntax_size_limit = DEFAULT_SIZE_LIMIT;
  reset_capture_colours();
  parses.clear();
  listen_to_text([](Buffer* bp, const TextChange& c) {
    // With no buffer coloured a change is none of ours, but for the text read anew, which
    // is where a buffer's language is chosen.
    if (parses.empty() && c.kind != Edit::relinked) return;
    if (changes_bytes(c.kind))
      on_changing(bp, c);
    else if (c.kind == Edit::unlinking)
      on_unlinking(bp, c.lp);
    else if (c.kind == Edit::line_moved)
      on_replaced(bp, c.lp, c.fresh);
    else if (c.kind == Edit::relinked || c.kind == Edit::cleared)
      on_relinked(bp, c.kind == Edit::cleared);
  });
}

const char* buffer_language(const Buffer* bp) {
  const Parse* p = parse_of(bp);
  return p != nullptr && p->grammar != nullptr ? p->grammar->entry->name : "";
}

bool set_buffer_language(Buffer* bp, const char* name) {
  Grammar* g = nullptr;
  if (name[0] != '\0' && (g = grammar_named(name)) == nullptr) return false;
  auto& slot = parses[bp];
  if (slot == nullptr || slot->grammar != g) {
    slot = std::make_unique<Parse>();
    slot->bp = bp;
    slot->grammar = g;
  }
  slot->by_hand = true;
  return true;
}

void choose_language(Buffer* bp) {
  Parse* p = parse_of(bp);
  if (p != nullptr && p->by_hand) return;
  const Line* first = bp->header->next;
  std::string_view first_line(first->text(), static_cast<std::size_t>(first->used));
  Grammar* g = grammar_named(language_for(bp->file_name, first_line));
  if (g == nullptr || g->entry->name[0] == '\0') {
    parses.erase(bp);
    return;
  }
  if (p != nullptr && p->grammar == g) return;
  auto fresh = std::make_unique<Parse>();
  fresh->bp = bp;
  fresh->grammar = g;
  parses[bp] = std::move(fresh);
}

bool buffer_coloured(const Buffer* bp) {
  const Parse* p = parse_of(bp);
  return syntax_enabled && p != nullptr && p->grammar != nullptr && !p->grammar->failed;
}

bool colour_rows(Buffer* bp, const Line* top, int rows) {
  shown_count = 0;
  if (!syntax_enabled) return false;
  Parse* p = parse_of(bp);
  if (p == nullptr) return false;
  const TSTree* tree = usable_tree(*p);
  if (tree == nullptr) return false;
  Place at;
  if (!locate(*p, p->anchor, top, &at)) return false;
  p->anchor = at.lp == bp->header ? Place{} : at;
  p->reading = p->anchor;  // the predicates read the text of these rows
  if (static_cast<int>(shown_rows.size()) < rows) shown_rows.resize(rows);
  if (p->kept_version != capture_colours_version() || p->kept.size() > KEPT_ROWS_MAX) {
    p->kept.clear();
    p->kept_version = capture_colours_version();
  }
  std::vector<Painted> spans;
  uint32_t run_start = 0;
  bool in_run = false;  // rows from run_start on are to be queried
  auto end_run = [&](uint32_t end) {
    if (in_run && run_start < end) collect(*p, tree, run_start, end, spans);
    in_run = false;
  };
  const Line* lp = at.lp;
  uint32_t byte = at.byte;
  for (; shown_count < rows && lp != bp->header; ++shown_count, lp = lp->next) {
    RowSpan& row = shown_rows[shown_count];
    row.byte = byte;
    row.lp = lp;
    auto kept = p->kept.find(lp);
    row.queried = kept == p->kept.end();
    if (!row.queried) {
      end_run(byte);
      row.colours = kept->second;
    } else {
      int len = std::min(lp->used, COLOURED_LINE_BYTES);
      row.colours.assign(static_cast<std::size_t>(len), 0);
      if (!in_run) run_start = byte;
      in_run = true;
      // A long line is coloured only at its start: the query does not walk the rest.
      if (len < lp->used) end_run(byte + static_cast<uint32_t>(len));
    }
    byte += static_cast<uint32_t>(lp->used) + 1;
  }
  end_run(byte);
  paint(spans);
  for (int i = 0; i < shown_count; ++i)
    if (shown_rows[i].queried) p->kept[shown_rows[i].lp] = shown_rows[i].colours;
  return true;
}

const uint8_t* row_colours(int row, int* len) {
  if (row < 0 || row >= shown_count) {
    *len = 0;
    return nullptr;
  }
  *len = static_cast<int>(shown_rows[row].colours.size());
  return shown_rows[row].colours.data();
}

namespace {

// A parse is continued, or a tree edited since it was made is brought up to date.
bool waits(const Parse& p) {
  return p.first != nullptr || p.in_progress || (p.stale && !p.fresh && p.tree != nullptr);
}

}  // namespace

bool syntax_pending() {
  for (const auto& entry : parses)
    if (waits(*entry.second)) return true;
  return false;
}

bool syntax_step(long micros) {
  bool completed = false;
  for (auto& entry : parses) {
    Parse& p = *entry.second;
    if (!waits(p)) continue;
    if (p.first != nullptr) {
      if (take_first_parse(p, micros)) completed = true;
      continue;
    }
    if (run_parse(p, p.fresh ? static_cast<uint64_t>(micros) : p.reparse_micros)) completed = true;
  }
  return completed;
}

bool syntax_queries_load(const char** failure) {
  for (Grammar& g : grammars()) {
    if (!load(g)) {
      *failure = g.entry->name;
      return false;
    }
  }
  return true;
}
namespace {

void collect_errors(TSNode node, std::vector<ByteSpan>& out) {
  if (!ts_node_has_error(node)) return;
  if (ts_node_is_missing(node) || std::strcmp(ts_node_type(node), "ERROR") == 0) {
    TSNode around = ts_node_is_missing(node) ? ts_node_parent(node) : node;
    if (ts_node_is_null(around)) around = node;
    out.push_back({ts_node_start_byte(around), ts_node_end_byte(around)});
    if (!ts_node_is_missing(node)) return;
  }
  for (uint32_t i = 0; i < ts_node_child_count(node); ++i) collect_errors(ts_node_child(node, i), out);
}

}  // namespace

std::vector<ByteSpan> error_spans(const Buffer* bp) {
  std::vector<ByteSpan> out;
  const Parse* p = parse_of(bp);
  if (p != nullptr && p->tree != nullptr && !p->stale) collect_errors(ts_tree_root_node(p->tree), out);
  return out;
}
