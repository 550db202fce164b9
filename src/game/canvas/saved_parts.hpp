// Where the child's painted parts are kept in writable storage, written by the part commit (canvas_commit.cpp)
// and read by the menu preview, the pictures saver and the next-animal choice:
//   "images/A/"                                  the folder of animal A; it exists once a part of A is painted
//   "images/A/S.png"                             the bare paint of slot S, reloaded when the part is coloured on
//   "images/A/preview_S.png"                     the finished part as the rig wears it
//   "coloring_animal/attachment_rotation.ini"    section A, keys "preview_S" (rotation, degrees),
//                                                "preview_offset_x_S" and "preview_offset_y_S" (skeleton units)
// The shipped defaults in the asset tree use the same picture name, "preview_S.png", in the animal's folder.
#pragma once

#include <string>

#include "engine/storage/ini.hpp"

namespace game {

inline constexpr const char* PLACEMENT_FILE = "coloring_animal/attachment_rotation.ini";

inline std::string saved_parts_folder(const std::string& animal) { return "images/" + animal; }
inline std::string preview_file_name(const std::string& slot) { return "preview_" + slot + ".png"; }
inline std::string saved_paint_file(const std::string& animal, const std::string& slot) {
  return saved_parts_folder(animal) + "/" + slot + ".png";
}
inline std::string saved_preview_file(const std::string& animal, const std::string& slot) {
  return saved_parts_folder(animal) + "/" + preview_file_name(slot);
}

// How a saved part picture sits on its slot.
struct part_placement {
  double rotation = 0;
  double offset_x = 0, offset_y = 0;
};

inline part_placement read_placement(const engine::ini& doc, const std::string& animal, const std::string& slot) {
  return {doc.read_real(animal, "preview_" + slot, 0), doc.read_real(animal, "preview_offset_x_" + slot, 0),
          doc.read_real(animal, "preview_offset_y_" + slot, 0)};
}
inline void write_placement(engine::ini& doc, const std::string& animal, const std::string& slot,
                            const part_placement& p) {
  doc.write_real(animal, "preview_" + slot, p.rotation);
  doc.write_real(animal, "preview_offset_x_" + slot, p.offset_x);
  doc.write_real(animal, "preview_offset_y_" + slot, p.offset_y);
}

}  // namespace game
