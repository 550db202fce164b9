// Choice, fade-in and tap of the next-animal picture.
#include "game/stage/next_animal.hpp"

#include <algorithm>

#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/canvas/saved_parts.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/stage/dance.hpp"

namespace game {

namespace {
constexpr double EDGE_GAP = 20;       // px between the picture and the view's right and bottom edges
constexpr double FADE_STEP = 0.1;     // opacity gained per frame
constexpr double TAP_DELAY_SECONDS = 0.2;
constexpr int SCENE_CHANGE_TIMER = 0;
}  // namespace

// idx_animal indexes this list, and its names build both the picture file names and the
// saved-parts look-up, so an entry must match all of them. Moving an entry changes which unpainted
// animal is offered first.
const std::vector<std::string>& next_animal_candidates() {
  static const std::vector<std::string> list = {"bear",    "lion",   "rabbit",  "cat",      "dog",        "pig",
                                                "lamb",    "seal",   "pinguin", "turtle",   "pelican",    "fox",
                                                "hedgehog", "rhinoceros", "zebra", "elephant"};
  return list;
}

// Only the folder's existence counts, not how much was coloured. Without a store every animal
// reads as unpainted, so the button offers "bear" and the finale never becomes due.
bool animal_painted(const engine::world& w, const std::string& animal) {
  const auto* store = w.ctx().store;
  return store && store->dir_exists(saved_parts_folder(animal));
}

bool all_candidates_painted(const engine::world& w) {
  const auto& c = next_animal_candidates();
  return std::all_of(c.begin(), c.end(), [&w](const std::string& a) { return animal_painted(w, a); });
}

void obj_btn_next_animal::on_create() {
  mtObj::on_create();
  engine::world& wd = w();
  const auto& list = next_animal_candidates();
  // With folders for bear and lion but none for rabbit, idx_animal becomes 2. When no animal is
  // left it stays -1, which selects the random branch below.
  for (size_t i = 0; i < list.size(); ++i)
    if (!animal_painted(wd, list[i])) {
      idx_animal = static_cast<int>(i);
      mode = "repaint";
      break;
    }
  if (idx_animal < 0) {
    // Everything is painted: any other animal, to watch it dance. The hippo is no candidate, so the first draw
    // always counts for it.
    wd.rng().randomize(wd.rng().next_u64() ^ (wd.frame() * 0x9E3779B97F4A7C15ull));
    const std::string current = stage_animal_name(wd);
    // At most one of the sixteen names equals the current animal, so a refused draw always leaves
    // others to find.
    do {
      idx_animal = static_cast<int>(wd.rng().irandom(static_cast<long>(list.size()) - 1));
    } while (list[static_cast<size_t>(idx_animal)] == current);
    mode = "play_dance";
  }
  name_animal = list[static_cast<size_t>(idx_animal)];
  const sprite_ref pic = loadSprite(wd, animation_folder + name_animal + ".png", "spr_next_" + name_animal);
  set_sprite(*this, pic);
  const auto& g = G(wd);
  // In a view 1000 wide starting at 0, a picture 200 wide gets x = 1000 - 100 - 20 = 880.
  x = g.view_x + g.game_width - sprite_width(wd, pic) / 2.0 - EDGE_GAP;
  y = g.view_y + g.game_height - sprite_height(wd, pic) / 2.0 - EDGE_GAP;
  image_alpha = 0;
}

// The cap holds the opacity at 1 once the fade is over, as this runs on every step.
void obj_btn_next_animal::on_step() { image_alpha = std::min(1.0, image_alpha + FADE_STEP); }

void obj_btn_next_animal::on_press() {
  // One tap only: the scene change must not be asked for twice.
  if (!mt_enable) return;
  // maybe_start_finale also reads this flag: once it is off, the finale holds back.
  mt_enable = false;
  auto& g = G(*this);
  // The choice is stored before the delay runs out, so it is in place when the timer changes the
  // room.
  g.coloring_animal = name_animal;
  g.source_from_coloring_frame = mode;
  timer[SCENE_CHANGE_TIMER] = w().seconds_to_frames(TAP_DELAY_SECONDS);
  engine::log_info(engine::str("next animal: ", name_animal, " (", mode, ")"));
}

void obj_btn_next_animal::on_timer(int n) {
  if (n == SCENE_CHANGE_TIMER) room_goto_ext(w(), "rm_quennet", 0, true);
}

engine::handle<obj_btn_next_animal> create_next_animal_button(engine::world& w, double x, double y, double depth) {
  auto b = w.instance_create<obj_btn_next_animal>(x, y);
  if (b) b->depth = depth;
  return b;
}

engine::handle<obj_btn_next_animal> create_next_animal_button(engine::world& w) {
  const auto& g = G(w);
  return create_next_animal_button(w, g.view_x + g.game_width - 100, g.view_y + g.game_height - 100, -100);
}

}  // namespace game
