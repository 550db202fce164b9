// Desktop layout editing of dialog pieces: Tab switches editing on and off in every piece; a held piece follows
// the pointer, buttons snapping to the x or y of another button within 10 pixels, texts and pictures to the
// scene's horizontal centre within 15, with red guides; Home writes each piece's position into its entry of
// the layout table's source file inside the project folder.
// Only the desktop kind edits; the file written is always the one layout source of the project, never a path
// taken from input.
#pragma once

#include <optional>
#include <string>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"

namespace game {

// The layout source, relative to the project folder.
inline constexpr const char* LAYOUT_SOURCE = "src/game/dialogs/dialog_layout.cpp";
inline constexpr double SNAP_BUTTON = 10;
inline constexpr double SNAP_CENTRE = 15;

// The editing fields every dialog piece carries.
struct layout_editable {
  bool dev_mode = false;  // editing is on
  bool md = false;        // held by the pointer
  double md_x = 0, md_y = 0;  // piece position minus the pointer at the grab
  // Where a red guide stands while the held piece is snapped (nothing: no guide).
  std::optional<double> guide_x, guide_y;

  virtual ~layout_editable() = default;
  // "text", "btn" or "pic": the table the piece's entry lives in, and its layout number.
  virtual const char* layout_table() const = 0;
  virtual int layout_number() const = 0;
  // Does the world point lie on the piece?
  virtual bool layout_hit(double px, double py) const = 0;
};

// The editing keys for one piece (Tab, Home); nothing outside the desktop kind.
void layout_key(engine::entity& piece, layout_editable& edit, const std::string& key);
// Grabbing, dragging and snapping with the first touch point; run once a frame.
void layout_edit_step(engine::world& w);
// Red guide lines of a held, snapped piece.
void layout_draw_guides(engine::world& w, const layout_editable& edit);

// Replaces the entry "{x, y},  // <table> <n>" of the layout source under `project_dir`; the entry written,
// or nothing (logged) when the file or the entry is not found or cannot be written.
std::optional<std::string> write_layout_entry(const std::string& project_dir, const std::string& table, int n,
                                              double x, double y);

}  // namespace game
