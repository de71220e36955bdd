#include "display/glyphs.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t GLYPH_LIMIT = 1 << 16;

// Looked up by a view of the bytes: a character already known, as nearly every one drawn
// is, costs no allocation.
struct BytesHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

struct GlyphTable {
  std::vector<std::string> bytes{"", "\xEF\xBF\xBD"};  // id 0 unused, id 1 the replacement
  std::unordered_map<std::string, uint32_t, BytesHash, std::equal_to<>> ids{{"\xEF\xBF\xBD", 1}};
};

GlyphTable& table() {
  static GlyphTable t;
  return t;
}

}  // namespace

uint32_t glyph_id(std::string_view bytes) {
  GlyphTable& t = table();
  if (auto it = t.ids.find(bytes); it != t.ids.end()) return it->second;
  if (t.bytes.size() >= GLYPH_LIMIT) return 1;
  auto id = static_cast<uint32_t>(t.bytes.size());
  t.bytes.emplace_back(bytes);
  t.ids.emplace(t.bytes.back(), id);
  return id;
}

std::string_view glyph_bytes(uint32_t id) {
  GlyphTable& t = table();
  return id < t.bytes.size() ? std::string_view(t.bytes[id]) : std::string_view();
}

bool glyphs_need_reset(int cells) { return table().bytes.size() + static_cast<std::size_t>(cells) > GLYPH_LIMIT; }

void reset_glyphs() { table() = GlyphTable{}; }
