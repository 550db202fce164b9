// Colour lists and strip tables of the picker, and the tool icons of the bar.
#include "game/tools/tool_tables.hpp"

#include <utility>

namespace game {

// Answers the panel's lookups: a tool name to its kind or its strip, and an index to an icon or a
// colour. The lists are function-local statics built on first use and handed out by reference or
// pointer, so callers share one copy. The strips point at the colour lists instead of copying
// them, and with_index turns a strip's name pattern into the name for one item. Names are compared
// exactly, and an unknown one gives none or null.
tool_kind tool_kind_of(std::string_view name) {
  static constexpr std::pair<std::string_view, tool_kind> kinds[] = {
      {"sticker", tool_kind::sticker}, {"felt_tip", tool_kind::felt_tip},
      {"pencil", tool_kind::pencil},   {"bucket", tool_kind::bucket},
      {"roller_patterns", tool_kind::roller_patterns}, {"eraser", tool_kind::eraser},
  };
  for (const auto& [n, k] : kinds)
    if (n == name) return k;
  return tool_kind::none;
}

const std::vector<tool_icon_entry>& tool_icons() {
  // The eraser is a kind in tool_kind_of but has no entry here, so this list is one shorter than
  // that table.
  static const std::vector<tool_icon_entry> icons{
      {"sticker", "right_side_icon/icon_0.png"},
      {"felt_tip", "right_side_icon/icon_1.png"},
      {"pencil", "right_side_icon/icon_2.png"},
      {"bucket", "right_side_icon/icon_3.png"},
      {"roller_patterns", "right_side_icon/icon_4.png"},
  };
  return icons;
}

const std::vector<int>& pencil_colours() {
  // The length must agree with items = 11 in the pencil and felt-tip strips; the two numbers are
  // written separately, so an added colour means changing both.
  static const std::vector<int> c{
      RAINBOW_COLOR,  // 0
      0xFF00FC,       // 1  (255, 0, 252)
      0x8400FF,       // 2  (132, 0, 255)
      0x1800FF,       // 3  (24, 0, 255)
      0x0084FF,       // 4  (0, 132, 255)
      0x00FF9C,       // 5  (0, 255, 156)
      0x24FF00,       // 6  (36, 255, 0)
      0xEAFF00,       // 7  (234, 255, 0)
      0xFFBA00,       // 8  (255, 186, 0)
      0xFF7800,       // 9  (255, 120, 0)
      0xFF0000,       // 10 (255, 0, 0)
  };
  return c;
}

const std::vector<int>& bucket_colours() {
  // The pencil list without its entries 1, 4 and 9. Indices therefore do not carry over between
  // the lists: 3 is 0x1800FF there and 0x00FF9C here.
  static const std::vector<int> c{
      RAINBOW_COLOR,  // 0
      0x8400FF,       // 1  (132, 0, 255)
      0x1800FF,       // 2  (24, 0, 255)
      0x00FF9C,       // 3  (0, 255, 156)
      0x24FF00,       // 4  (36, 255, 0)
      0xEAFF00,       // 5  (234, 255, 0)
      0xFFBA00,       // 6  (255, 186, 0)
      0xFF0000,       // 7  (255, 0, 0)
  };
  return c;
}

namespace {

// Each block fills a fresh strip_table, so a field it leaves out has the header's default and
// nothing carries over from the strip before.
std::vector<strip_table> make_strips() {
  std::vector<strip_table> s;
  {
    strip_table t;
    t.tool = "pencil";
    t.items = 11, t.x_offset = 20, t.first_y = 25, t.gap = -5, t.strip_drawn = false;
    t.item_image = "graphite_pencil_color_base.png", t.item_cache = "spr_graphite_pencil_color_base";
    t.tinted = true;
    t.overlay = "graphite_pencil_color.png", t.overlay_cache = "spr_graphite_pencil_color";
    t.rainbow_image = "graphite_pencil_r.png", t.rainbow_cache = "spr_graphite_pencil_r";
    t.stroke_image = "brushes/graphite_pencil_brash_04.png", t.stroke_cache = "spr_pencil_finish";
    t.colours = &pencil_colours();
    s.push_back(t);
  }
  {
    strip_table t;
    t.tool = "felt_tip";
    // Same layout as the pencil strip; the two differ only in the tool name and the images.
    t.items = 11, t.x_offset = 20, t.first_y = 25, t.gap = -5, t.strip_drawn = false;
    t.item_image = "wax_pencil_color_base.png", t.item_cache = "spr_wax_pencil_color_base";
    t.tinted = true;
    t.overlay = "wax_pencil_color.png", t.overlay_cache = "spr_wax_pencil_color";
    t.rainbow_image = "wax_pencil_r.png", t.rainbow_cache = "spr_wax_pencil_r";
    t.stroke_image = "brushes/wax_pencil_brush_03.png", t.stroke_cache = "spr_wax_finish";
    t.colours = &pencil_colours();
    s.push_back(t);
  }
  {
    strip_table t;
    t.tool = "bucket";
    t.items = 8, t.x_offset = -7, t.first_y = 45, t.gap = 5, t.strip_drawn = true;
    t.item_image = "button_collor_base.png", t.item_cache = "spr_button_collor_base";
    t.tinted = true;
    t.overlay = "button_collor.png", t.overlay_cache = "spr_button_collor";
    t.rainbow_image = "button_collor_r.png", t.rainbow_cache = "spr_button_collor_r";
    // The canvas's own round stamp, under the canvas's cache name.
    t.stroke_image = "brushes/brush_0.png", t.stroke_cache = "spr_vemba_brush";
    t.framed = true, t.rests_at_sh = true;
    t.colours = &bucket_colours();
    s.push_back(t);
  }
  {
    strip_table t;
    t.tool = "sticker";
    t.items = 6, t.x_offset = -10, t.first_y = 70, t.gap = 15, t.strip_drawn = true;
    // For item 3 with_index gives "stickers/sticker_3.png" and "spr_sticker_3". Both need the
    // placeholder, or different pictures would share one cache name.
    t.item_image = "stickers/sticker_<i>.png", t.item_cache = "spr_sticker_<i>";
    t.framed = true;
    s.push_back(t);
  }
  {
    strip_table t;
    t.tool = "roller_patterns";
    t.items = 7, t.x_offset = -7, t.first_y = 55, t.gap = 12, t.strip_drawn = true;
    t.item_image = "pattern/pattern_<i>.png", t.item_cache = "spr_pattern_<i>";
    t.framed = true, t.rests_at_sh = true;
    s.push_back(t);
  }
  return s;
}

}  // namespace

const strip_table* find_strip(const std::string& tool) {
  // Has to be static: the function returns a pointer into this vector, which would dangle if the
  // vector were a plain local.
  static const std::vector<strip_table> strips = make_strips();
  for (const auto& t : strips)
    if (t.tool == tool) return &t;
  return nullptr;
}

std::string with_index(const std::string& s, int i) {
  std::string out = s;
  const auto at = out.find("<i>");
  // Replaces the first placeholder only, 3 being the length of "<i>". "spr_pattern_<i>" with 4
  // gives "spr_pattern_4"; a name without a placeholder comes back unchanged.
  if (at != std::string::npos) out.replace(at, 3, std::to_string(i));
  return out;
}

}  // namespace game
