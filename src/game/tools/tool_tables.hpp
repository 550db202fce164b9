// The tool panel's data: the tool icons of the bar, the colour lists of the picker and the strip of each tool.
// Logic lives in the entity files; these tables can be read against the game's design line by line.
// Colours are 0xRRGGBB; -1 means "no colour" (patterns and stickers), which paints as white.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The rainbow item's marker colour RGB (0, 0, 1): only compared, never shown.
inline constexpr int RAINBOW_COLOR = 0x000001;
inline constexpr int NO_COLOR = -1;

// What a tool does, for the code that acts on it; the tools' names stay what the picker, the stroke log and the
// tables store ("sticker", "felt_tip", "pencil", "bucket", "roller_patterns", "eraser").
enum class tool_kind { none, sticker, felt_tip, pencil, bucket, roller_patterns, eraser };
// The kind of a tool name; none for "" and for a name no tool has.
tool_kind tool_kind_of(std::string_view name);

struct tool_icon_entry {
  const char* tool;   // the tool name the canvas and the picker share
  const char* image;  // under repaint_stage_folder
};
// Icon index 0 to 4, top to bottom.
const std::vector<tool_icon_entry>& tool_icons();

// How one tool's strip is built. Images are under repaint_stage_folder; "<i>" in a name is the item's index.
struct strip_table {
  std::string tool;
  int items = 0;
  double x_offset = 0;  // from the strip's creation x
  double first_y = 0;   // times the strip's scale_height, from the strip's top edge
  double gap = 0;       // negative: the items overlap
  bool strip_drawn = true;
  std::string item_image, item_cache;
  bool tinted = false;
  std::string overlay, overlay_cache;  // "" for none
  std::string rainbow_image, rainbow_cache;  // item 0 (image and overlay), "" when item 0 is like the others
  std::string stroke_image, stroke_cache;    // "" when the stroke is the item image itself
  bool framed = false;        // carries the shared frame "active_border.png"
  bool rests_at_sh = false;   // start_scale = sh (and the gap is scaled on its own)
  const std::vector<int>* colours = nullptr;  // null: items without colour
};

const std::vector<int>& pencil_colours();  // pencil and felt-tip, 11
const std::vector<int>& bucket_colours();  // bucket, 8
// The strip of a tool, or null for a tool without a strip ("eraser" or an unknown name).
const strip_table* find_strip(const std::string& tool);
// "<i>" in s replaced by i.
std::string with_index(const std::string& s, int i);

inline constexpr const char* ACTIVE_BORDER_IMAGE = "active_border.png";
inline constexpr const char* ACTIVE_BORDER_CACHE = "spr_active_border_color";
inline constexpr const char* DEFAULT_REPAINT_STAGE_FOLDER = "coloring_animal/repaint_stage/";

}  // namespace game
