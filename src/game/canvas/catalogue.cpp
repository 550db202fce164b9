// Look-ups over the catalogue's tables (animal_tables.cpp).
#include "game/canvas/catalogue.hpp"

namespace game {

std::optional<parts_list> get_parts_list(const std::string& animal) {
  if (const auto* a = find_catalogue_animal(animal)) return a->parts;
  return std::nullopt;
}

std::optional<std::vector<double>> get_animal_zoom(const std::string& animal) {
  if (const auto* a = find_catalogue_animal(animal)) return a->zoom;
  return std::nullopt;
}

std::vector<std::optional<std::string>> get_parts_attachments(const part_slots& part, const slot_table& ls_slot_data) {
  std::vector<std::optional<std::string>> out(part.size());
  for (size_t i = 0; i < part.size(); ++i) {
    // Whole names only: "ear-1" must not take the record of "rabbit-ear-1"; the first record wins.
    for (const auto& rec : ls_slot_data) {
      if (rec.slot == part[i]) {
        out[i] = rec.attachment;
        break;
      }
    }
  }
  return out;
}

void build_menu_table(engine::world& w) { G(w).all_coloring_animal = menu_table_data(); }

void install_catalogue(game_globals& g) { g.build_menu_table = [](engine::world& w) { build_menu_table(w); }; }

}  // namespace game
