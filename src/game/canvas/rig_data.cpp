// The slot-table reader and the atlas part cutter (see rig_data.hpp).
#include "game/canvas/rig_data.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "engine/storage/text_files.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace {

// Rig files of ours are a few hundred kilobytes; a file far past that was not made by our generator.
constexpr size_t MAX_RIG_FILE_BYTES = size_t{32} << 20;

double number_or_zero(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : 0.0;
}

// A plain slot: exactly name, attachment and bone, all texts. Three members of another kind (a colour in place
// of the attachment) would leave the record without its attachment, so they do not count either.
bool plain_slot(const nlohmann::json& s) {
  if (!s.is_object() || s.size() != 3) return false;
  for (const char* key : {"name", "attachment", "bone"}) {
    auto it = s.find(key);
    if (it == s.end() || !it->is_string()) return false;
  }
  return s["name"].get<std::string>() != "bb";
}

// The number that starts at text[from] (one leading blank skipped), or false when there is none.
bool number_at(const std::string& text, size_t from, size_t to, double& out) {
  if (from >= text.size() || from > to) return false;
  if (text[from] == ' ') ++from;
  const std::string piece = text.substr(from, to - from);
  if (piece.empty()) return false;
  char* end = nullptr;
  out = std::strtod(piece.c_str(), &end);
  return end != piece.c_str();
}

// "key: a, b" -> a and b (a between the blank after the last colon and the last comma, b after that comma).
bool pair_line(const std::string& line, int& a, int& b) {
  const size_t colon = line.rfind(':');
  const size_t comma = line.rfind(',');
  if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
  double da = 0, db = 0;
  if (!number_at(line, colon + 1, comma, da) || !number_at(line, comma + 1, line.size(), db)) return false;
  a = static_cast<int>(da);
  b = static_cast<int>(db);
  return true;
}

// "rotate: true" -> true; the text after the last colon, one blank skipped.
bool rotate_line(const std::string& line, bool& rotated) {
  const size_t colon = line.rfind(':');
  if (colon == std::string::npos) return false;
  std::string v = line.substr(colon + 1);
  if (!v.empty() && v[0] == ' ') v.erase(0, 1);
  rotated = v == "true";
  return true;
}

}  // namespace

slot_table read_slot_table(std::string_view json_text) {
  slot_table table;
  // Only the slots and the skins are read: the animations, most of the file, are skipped as they are parsed
  // rather than built into a tree first (the stage reads this on its first frame).
  const nlohmann::json::parser_callback_t slots_and_skins = [](int depth, nlohmann::json::parse_event_t event,
                                                                nlohmann::json& parsed) {
    return !(depth == 1 && event == nlohmann::json::parse_event_t::key && parsed != "slots" && parsed != "skins");
  };
  const auto root = nlohmann::json::parse(json_text, slots_and_skins, false);
  if (root.is_discarded() || !root.is_object()) return table;
  auto slots = root.find("slots");
  if (slots == root.end() || !slots->is_array()) return table;
  for (const auto& s : *slots) {
    if (!plain_slot(s)) continue;
    table.push_back({s["name"].get<std::string>(), s["attachment"].get<std::string>(), s["bone"].get<std::string>()});
  }

  auto skins = root.find("skins");
  if (skins == root.end() || !skins->is_array()) return table;
  const nlohmann::json* def = nullptr;
  for (const auto& skin : *skins) {
    if (skin.is_object() && skin.value("name", std::string()) == "default") {
      def = &skin;
      break;
    }
  }
  if (!def) return table;
  auto atts = def->find("attachments");
  if (atts == def->end() || !atts->is_object()) return table;
  for (auto& rec : table) {
    auto slot = atts->find(rec.slot);
    if (slot == atts->end() || !slot->is_object()) continue;
    auto att = slot->find(rec.attachment);
    if (att == slot->end() || !att->is_object()) continue;
    // Absent members are 0, as for any region attachment.
    rec.x = number_or_zero(*att, "x");
    rec.y = number_or_zero(*att, "y");
    rec.rotation = number_or_zero(*att, "rotation");
  }
  return table;
}

atlas_region_lines find_atlas_region(const std::vector<std::string>& lines, const std::string& attachment) {
  atlas_region_lines r;
  // An empty name is inside every line; it names no region.
  if (attachment.empty()) return r;
  std::string page;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (const size_t png = line.find(".png"); png != std::string::npos) {
      page = line.substr(0, png);
      continue;
    }
    if (line.find(attachment) == std::string::npos) continue;
    r.found = true;
    r.page = page;
    r.readable = i + 3 < lines.size() && rotate_line(lines[i + 1], r.rotated) &&
                 pair_line(lines[i + 2], r.x, r.y) && pair_line(lines[i + 3], r.width, r.height);
    return r;
  }
  return r;
}

void get_attch_from_json(engine::world& w, rig_data_reader& caller, const std::string& path) {
  caller.ls_slot_data.clear();
  std::optional<std::string> text;
  if (w.ctx().store) text = w.ctx().store->read_file(path, MAX_RIG_FILE_BYTES);
  if (!text) {
    engine::log_warn(engine::str("slot table: cannot read ", path, "; the stage has no slots to show"));
    return;
  }
  caller.ls_slot_data = read_slot_table(*text);
  if (caller.ls_slot_data.empty())
    engine::log_warn(engine::str("slot table: ", path, " has no usable slots (is its \"slots\" an array?)"));
}

void get_data_from_atlas(engine::world& w, rig_data_reader& caller, const std::string& animal,
                         const std::string& attachment) {
  caller.part_angle = 0;
  caller.spr_vemba_part = {};
  const std::string folder = "coloring_animal/animals/" + animal + "/";
  std::optional<std::string> text;
  if (w.ctx().store) text = engine::file_read_text(*w.ctx().store, folder + animal + ".atlas");
  if (!text) {
    engine::log_warn(engine::str("atlas: cannot read ", folder, animal, ".atlas"));
    return;
  }
  const atlas_region_lines region = find_atlas_region(engine::text_read_lines(*text), attachment);
  if (!region.found) return;  // nothing is loaded, so nothing is deleted

  // The page is decoded once a scene and kept (kept_picture), as every part shown and the finished animal cut
  // from it; a page that does not load goes through the cache, which reports it and hands out the placeholder.
  const std::string page_file = folder + region.page + ".png";
  const int kept = kept_picture(w, page_file);
  const sprite_ref page = kept >= 0 ? sprite_ref{kept, -1} : loadSprite(w, page_file, "spr_vemba_atlas" + region.page);
  if (region.rotated) caller.part_angle = 270;
  engine::gfx::renderer* gfx = w.ctx().gfx;
  const int pw = sprite_width(w, page), ph = sprite_height(w, page);
  if (!region.readable) {
    engine::log_warn(engine::str("atlas: region \"", attachment, "\" of ", animal,
                                 ".atlas lacks its rotate, xy and size lines; no part image"));
  } else if (gfx && pw > 0 && ph > 0) {
    // The cut holds the region's pixels exactly as the page stores them (no blending, no filtering).
    // A turned region is stored height wide and width high.
    const int cw = region.rotated ? region.height : region.width;
    const int ch = region.rotated ? region.width : region.height;
    const int img = gfx->image_from_image(page.image, 0, region.x, region.y, cw, ch, cw / 2.0f, ch / 2.0f);
    if (img >= 0) caller.spr_vemba_part = {img, -1};
  }
  // A page from the cache goes at once: the cache name is stale afterwards and the next call reads the file
  // again (the placeholder, which the cache hands out for a missing page, is never deleted).
  if (kept < 0) scr_sprite_delete(w, page);
}

}  // namespace game
