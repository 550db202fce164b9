/*
 * Moves dialog pieces with the pointer on the desktop and writes their positions back into the
 * layout source. A key press switches a piece's editing on; the frame step then grabs, drags and
 * snaps it, and the drawing shows the guides that snapping left. These steps share no variables of
 * their own: everything passes through the fields of each piece's layout_editable. Saving is
 * separate from dragging and rewrites a single line of the source text.
 */
#include "game/dialogs/dialog_editing.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/globals.hpp"
#include "game/services/services_host.hpp"

namespace game {
namespace {

constexpr double SCENE_CENTRE_X = 512;

bool desktop(const engine::world& w) { return G(w).os_type == "desktop"; }

// Every dialog piece as an entity with its editing fields.
std::vector<std::pair<engine::entity*, layout_editable*>> pieces(engine::world& w) {
  std::vector<std::pair<engine::entity*, layout_editable*>> out;
  // layout_editable is not an entity, so the cast goes sideways between two bases of the same
  // object; entities without it give null and are left out.
  for (auto e : w.all<engine::entity>())
    if (auto* ed = dynamic_cast<layout_editable*>(e.get())) out.emplace_back(e.get(), ed);
  return out;
}

// Half a unit is as fine as the tables go.
double to_half(double v) { return std::round(v * 2) / 2; }

// Old guides go first, so a guide lasts only while its snap holds. Each axis is settled by the
// first button in range, and x and y may come from different buttons. With another button at x
// 200, a piece at 207 moves to 200, and one at 211 stays.
void snap(engine::world& w, engine::entity& e, layout_editable& ed) {
  ed.guide_x.reset();
  ed.guide_y.reset();
  if (dynamic_cast<obj_dlg_btn*>(&e)) {
    for (auto other : w.all<obj_dlg_btn>()) {
      if (other.get() == &e) continue;
      if (!ed.guide_x && std::abs(e.x - other->x) <= SNAP_BUTTON) ed.guide_x = e.x = other->x;
      if (!ed.guide_y && std::abs(e.y - other->y) <= SNAP_BUTTON) ed.guide_y = e.y = other->y;
    }
  } else if (std::abs(e.x - SCENE_CENTRE_X) <= SNAP_CENTRE) {
    ed.guide_x = e.x = SCENE_CENTRE_X;
  }
}

}  // namespace

void layout_key(engine::entity& piece, layout_editable& edit, const std::string& key) {
  if (!desktop(piece.w())) return;
  if (key == "Tab") {
    edit.dev_mode = !edit.dev_mode;
    // Dragging tests md but not dev_mode, so without this a piece held while editing is switched
    // off would go on following the pointer.
    edit.md = false;
  } else if (key == "Home" && edit.dev_mode) {
    const auto entry = write_layout_entry(G(piece).project_directory, edit.layout_table(), edit.layout_number(),
                                          piece.x, piece.y);
    if (entry) engine::log_info(engine::str("dialog layout: wrote ", *entry));
  }
}

void layout_edit_step(engine::world& w) {
  if (!desktop(w)) return;
  const auto& t = w.input().touches[0];
  auto all = pieces(w);
  if (t.pressed) {
    // The front-most piece under the pointer: smaller depth, then the later created.
    std::pair<engine::entity*, layout_editable*> best{nullptr, nullptr};
    for (auto& p : all)
      if (p.second->dev_mode && p.second->layout_hit(t.x, t.y) && (!best.first || p.first->depth <= best.first->depth))
        best = p;
    if (best.first) {
      best.second->md = true;
      // Keeping the grab offset stops the piece from jumping its origin to the pointer.
      best.second->md_x = best.first->x - t.x;
      best.second->md_y = best.first->y - t.y;
    }
  }
  for (auto& [e, ed] : all) {
    if (!ed->md) continue;
    // Testing down as well ends the hold even if the frame of the release was not seen.
    if (t.released || !t.down) {
      ed->md = false;
      ed->guide_x.reset();
      ed->guide_y.reset();
      continue;
    }
    // The position comes from the pointer each frame, not from the snapped place, so pulling
    // beyond the snap range frees the piece. With md_x 7 and the pointer at 200.3, 207.3 becomes
    // 207.5.
    e->x = to_half(t.x + ed->md_x);
    e->y = to_half(t.y + ed->md_y);
    snap(w, *e, *ed);
  }
}

void layout_draw_guides(engine::world& w, const layout_editable& edit) {
  auto* r = w.ctx().gfx;
  if (!r || !edit.md) return;
  const game_globals& g = G(w);
  const engine::gfx::rgba8 red{255, 0, 0, 255};
  const float left = static_cast<float>(g.view_x), top = static_cast<float>(g.view_y);
  const float right = static_cast<float>(g.view_x + g.game_width);
  const float bottom = static_cast<float>(g.view_y + g.game_height);
  if (edit.guide_x) {
    // The line is one unit wide, centred on the guide: 512 fills 511.5 to 512.5 over the height of
    // the view.
    const float gx = static_cast<float>(*edit.guide_x);
    r->fill_rect(gx - 0.5f, top, gx + 0.5f, bottom, red);
  }
  if (edit.guide_y) {
    const float gy = static_cast<float>(*edit.guide_y);
    r->fill_rect(left, gy - 0.5f, right, gy + 0.5f, red);
  }
}

std::optional<std::string> write_layout_entry(const std::string& project_dir, const std::string& table, int n,
                                              double x, double y) {
  if (project_dir.empty()) {
    engine::log_warn("dialog layout: no project folder; nothing written");
    return std::nullopt;
  }
  const std::filesystem::path file = std::filesystem::path(project_dir) / LAYOUT_SOURCE;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::log_warn(engine::str("dialog layout: cannot read ", file.string()));
    return std::nullopt;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  const std::string text = buf.str();
  const std::string marker = "// " + table + " " + std::to_string(n);
  // Must end with the marker, or the next save could not find this line again.
  const std::string entry = "{" + number_text(to_half(x)) + ", " + number_text(to_half(y)) + "},  " + marker;

  std::string out;
  bool found = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t at = line.find(marker);
    // The marker ends its line, so "btn 1" never matches the entry of "btn 10".
    if (!found && at != std::string::npos && at + marker.size() == line.size()) {
      const size_t indent = line.find('{');
      // A brace has to stand before the marker, so a line that merely ends in the marker text is
      // passed over.
      if (indent != std::string::npos && indent < at) {
        // Whatever precedes the brace is kept, and with it the indentation.
        line = line.substr(0, indent) + entry;
        found = true;
      }
    }
    out += line;
    out += '\n';
  }
  // Leaving here keeps the source file untouched, as the changed text exists only in memory until
  // the write below.
  if (!found) {
    engine::log_warn(engine::str("dialog layout: no entry \"", marker, "\" in ", file.string()));
    return std::nullopt;
  }
  if (!engine::write_file_atomic(file, out)) {
    engine::log_warn(engine::str("dialog layout: could not write ", file.string()));
    return std::nullopt;
  }
  return entry;
}

}  // namespace game
