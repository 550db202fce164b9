#include "game/menu/obj_quennet_menu_ctr.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/shell/picture_decoder.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/transition.hpp"

namespace game {

namespace {

// Kept still pictures compared with what they should show in one frame (each comparison looks at the rig's and
// every part's file, ~0.8 ms): sixteen fit in the cross-fade's frames.
constexpr int KEYS_PER_STEP = 2;
// Pictures whose files are being decoded ahead, the one being made included.
constexpr size_t PICTURES_AHEAD = 4;
// Frames a picture waits for its files before it loads them itself (a processor never idle decodes nothing
// ahead).
constexpr int WAIT_FRAMES = 1;
// Frames the menu picture's copy waits for its memory made beside the frame loop before it takes new memory in
// a frame: each frame meanwhile draws the magnified picture anew (a processor never idle makes nothing beside
// the frame loop).
constexpr int BUFFER_WAIT_FRAMES = 3;

}  // namespace

picture_decoder& menu_still_files() {
  static picture_decoder one;
  return one;
}

void obj_quennet_menu_ctr::on_create() {
  engine::world& wd = w();
  game_globals& g = G(wd);
  spr_background = loadSprite(wd, main_menu_folder + "bg_brivolo.png", "spr_main_menu");
  // The stores build the table at start-up; a world that skipped them (a tool, a test) still gets its menu.
  if (g.all_coloring_animal.empty()) build_menu_table(wd);

  const auto& table = g.all_coloring_animal;
  size_t missing = 0;
  placement_ = placement_now(wd);
  decoded_ = &menu_still_files();
  for (size_t i = 0; i < table.size(); ++i) {
    const menu_table_entry& e = table[i];
    auto p = wd.instance_create<obj_quennet_preview_animal>(e.x, e.y);
    if (!p) continue;
    // Later entries lie in front of earlier ones.
    p->depth = -5.0 - static_cast<double>(i);
    p->anim_name = e.name;
    p->xscale = e.xscale;
    p->yscale = e.yscale;
    p->image_xscale = e.xscale;
    p->image_yscale = e.yscale;
    p->standart_anim = "final_idle";
    previews.push_back(p);
    // The still picture kept from an earlier entry serves while nothing it shows has changed; one that is out
    // of date stands in until its new rendering, and an animal with none (the first start) shows up with its
    // own in the frames after the entry, those with nothing to show first. The animal just painted is the one
    // likely to have changed: it is compared at once, the others in the next frames.
    p->preview_img = p->kept_preview_img();
    p->show_still();
    if (p->preview_img.none())
      out_of_date.insert(out_of_date.begin() + static_cast<long>(missing++), p);
    else if (e.name == g.coloring_animal)
      compare_kept(*p);
    else
      unchecked.push_back(p);
  }
  timer[0] = wd.seconds_to_frames(2);
  // The copy of the menu picture is taken in the entry's second frame, the cross-fade's busiest, in memory made
  // beside the frame loop while the release scene passed (now, for a menu entered without one).
  if (!screen_buffer_ahead(wd).coming()) prefetch_screen_buffer(wd);
  background.buffer_coming = screen_buffer_ahead(wd).coming();
}

void obj_quennet_menu_ctr::hand_over_backdrop_buffer() {
  buffer_ahead& ahead = screen_buffer_ahead(w());
  if (!ahead.coming()) return;
  if (auto px = ahead.take()) {
    // One that comes after the copy gave up waiting is let go.
    if (background.buffer_coming) background.buffer = std::move(*px);
  } else if (background.buffer_coming && ++buffer_frames_ > BUFFER_WAIT_FRAMES) {
    background.buffer_coming = false;
  }
}

void obj_quennet_menu_ctr::compare_kept(obj_quennet_preview_animal& p) {
  if (!p.kept_key_matches(p.still_key(placement_))) out_of_date.push_back(engine::handle<obj_quennet_preview_animal>(&p));
}

bool obj_quennet_menu_ctr::take_next() {
  for (size_t i = 0; i < out_of_date.size(); ++i) {
    auto p = out_of_date[i];
    // An animal alive now wears its dressing; it is rendered when it turns back into its picture.
    if (p && p->is_animated) continue;
    out_of_date.erase(out_of_date.begin() + static_cast<long>(i));
    if (!p) return take_next();
    rendering_ = p;
    step_ = step::wait;
    waited_ = 0;
    job_files_ = p->still_files();
    decoded_->ask(job_files_);
    asked_.insert(p.id());
    return true;
  }
  return false;
}

void obj_quennet_menu_ctr::ask_ahead() {
  size_t n = rendering_ ? 1 : 0;
  for (const auto& p : out_of_date) {
    if (n >= PICTURES_AHEAD) return;
    if (!p || p->is_animated) continue;
    ++n;
    if (!asked_.insert(p.id()).second) continue;
    decoded_->ask(p->still_files());
    return;  // one animal's files a frame
  }
}

void obj_quennet_menu_ctr::still_step(bool fading) {
  if (rendering_ && rendering_->is_animated) {
    // Brought to life half-way: the live rig wears the dressing now, and the picture waits for its end.
    rendering_->drop_still_dressing();
    out_of_date.push_back(rendering_);
    asked_.erase(rendering_.id());
    rendering_ = {};
  }
  ask_ahead();
  // During the cross-fade, which takes half a frame's time itself, only the comparisons go on.
  if (!rendering_ && (fading || !take_next())) {
    for (int k = 0; k < KEYS_PER_STEP && !unchecked.empty(); ++k) {
      auto p = unchecked.front();
      unchecked.erase(unchecked.begin());
      if (p) compare_kept(*p);
    }
    return;
  }
  if (fading) return;
  obj_quennet_preview_animal& p = *rendering_;
  switch (step_) {
    case step::wait: {
      bool ready = true;
      for (const std::string& f : job_files_) ready = ready && decoded_->ready(f);
      step_ = step::dress;
      if (!ready) {
        if (waited_++ < WAIT_FRAMES) {
          step_ = step::wait;
          return;
        }
        // Not decoded in time (a processor that never rests): the files come the usual way, the pages in a
        // frame of their own, and the decodes still waiting are dropped.
        decoded_->forget(job_files_);
        if (p.load_rig_pages()) return;
      }
      [[fallthrough]];
    }
    case step::dress:
      p.dress_for_still(decoded_);
      step_ = step::copies;
      return;
    case step::copies:
      p.prepare_still_drawing();
      step_ = step::draw;
      return;
    case step::draw: {
      const sprite_ref before = p.preview_img;
      p.preview_img = p.get_preview_img();
      p.show_still();
      if (!before.none() && before != p.preview_img) scr_sprite_delete(w(), before);
      // A picture whose pages came through the rig host lets them go now, not at the scene's end: the first
      // menu makes all sixteen, and their pages together would be the run's largest holding.
      release_unused_rig_pages(w());
      asked_.erase(rendering_.id());
      rendering_ = {};
      return;
    }
  }
}

void obj_quennet_menu_ctr::on_step() {
  // The entry's own frame draws the menu picture and starts the cross-fade: the still pictures wait for the
  // next one. Then each frame takes one step of their work (or of an animal coming to life).
  hand_over_backdrop_buffer();
  if (!entered_) {
    entered_ = true;
    return;
  }
  if (waking_ && --waking_delay_ <= 0) {
    wake(*waking_);
    waking_ = {};
    return;
  }
  // A menu being left (a tap this frame chose where to go) makes no more still pictures: the frame also captures
  // the screen for the change, and a picture made now would only wait for the next visit.
  if (w().count<obj_free_res>() > 0) return;
  still_step(w().count<obj_swap_room>() > 0);
}

void obj_quennet_menu_ctr::on_timer(int n) {
  if (n == 0) bring_one_to_life();
}

void obj_quennet_menu_ctr::bring_one_to_life() {
  std::vector<obj_quennet_preview_animal*> live;
  size_t eligible = 0;
  for (const auto& h : previews) {
    if (!h) continue;
    live.push_back(h.get());
    if (h->anim_name != prev_animed_animal && !h->is_animated) ++eligible;
  }
  // With one animal left to pick from the draw would never end.
  if (eligible == 0) return;
  obj_quennet_preview_animal* p = nullptr;
  do {
    p = live[static_cast<size_t>(w().rng().irandom(static_cast<long>(live.size()) - 1))];
  } while (p->anim_name == prev_animed_animal || p->is_animated);

  prev_animed_animal = p->anim_name;
  p->is_animated = true;
  // Pages decoded now leave the dressing to the next frame; the still picture shows until then.
  if (p->load_rig_pages()) {
    waking_ = engine::handle<obj_quennet_preview_animal>(p);
    waking_delay_ = 2;
    return;
  }
  wake(*p);
}

void obj_quennet_menu_ctr::wake(obj_quennet_preview_animal& p) {
  p.set_custom_anim(p.anim_name);
  if (p.image.rig) p.image.rig->set_animation(p.standart_anim);
  p.image_index = 0;
  p.image_xscale = p.xscale;
  p.image_yscale = p.yscale;
  p.timer[0] = w().seconds_to_frames(5);
}

void obj_quennet_menu_ctr::on_draw() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || spr_background.image < 0) return;
  // The picture is centred on the scene's centre (its origin is its centre, as the cache loads it).
  const game_globals& g = G(*this);
  gfx->draw_backdrop(spr_background.image, static_cast<float>(g.ref_width / 2), static_cast<float>(g.ref_height / 2),
                     background);
}

void obj_quennet_menu_ctr::on_destroy() {
  // What was decoded ahead for this menu goes with it (a decode under way ends by itself).
  if (decoded_) decoded_->forget_all();
  // Memory made for the next menu stays for it; anywhere else it would only be held.
  if (G(*this).room_next_ != "rm_menu") screen_buffer_ahead(w()).drop();
  if (engine::gfx::renderer* gfx = w().ctx().gfx) gfx->backdrop_free(background);
}

}  // namespace game
