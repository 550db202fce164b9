// The animal menu's controller: the menu picture, the sixteen previews built at every entry, and the cycle
// that brings one animal at a time to life (5 seconds plus the rest of its loop, the next one a second later).
// Not here: dressing and rendering a preview, its tap (obj_quennet_preview_animal); the scene's creation step
// (menu_scene.hpp).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/entity.hpp"
#include "engine/storage/ini.hpp"
#include "game/globals.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/shell/picture_decoder.hpp"

namespace game {

// The files of the menu's still pictures, decoded ahead: one decoder that outlives every scene, so a scene change
// never waits for a decode.
picture_decoder& menu_still_files();

class obj_quennet_menu_ctr : public engine::entity {
 public:
  std::string main_menu_folder = "coloring_animal/";
  std::string animation_folder = "coloring_animal/animals/";
  std::string sub_menu_folder = "coloring_animal/sub_menu/";
  std::string prev_animed_animal;
  sprite_ref spr_background;
  int counter_process_slots = 0;  // makes every part picture's cache name unique
  std::vector<engine::handle<obj_quennet_preview_animal>> previews;  // in menu-table order

  // The menu picture as the last frame drew it (it is opaque and covers the whole frame), laid again while
  // nothing it depends on has changed instead of filtering the magnified picture every frame.
  engine::gfx::backdrop_copy background;

  // Previews whose still picture is missing or out of date, in the order they are rendered (the missing ones
  // first). A rendering is spread over frames: the rig's pages, the dressing, the drawing and saving.
  std::vector<engine::handle<obj_quennet_preview_animal>> out_of_date;
  // Previews showing their kept still picture before it was compared with what it should show now; two are
  // compared a frame. The animal painted last is compared in the entry itself.
  std::vector<engine::handle<obj_quennet_preview_animal>> unchecked;

  void on_create() override;
  void on_step() override;
  void on_destroy() override;
  void on_timer(int n) override;
  void on_draw() override;

  // Timer 0: one animal, never the last one nor one alive now, comes to life (a frame later when its rig's
  // pages had to be decoded first).
  void bring_one_to_life();
  // Every animal shows its still picture as it is now: nothing left to compare or render.
  bool settled() const { return out_of_date.empty() && unchecked.empty() && !rendering_; }

 private:
  // The steps of one still picture, a frame each: waiting (a frame or two at most) for its files decoded beside
  // the frame loop, dressing a copy of the rig, making its pictures' premultiplied copies (a page's is several
  // megabytes of fresh memory), drawing and saving the picture. Files loaded here take a frame for the rig's
  // pages before the dressing.
  enum class step { wait, dress, copies, draw };
  // The frame's step of the still pictures' work; while the entry's cross-fade runs, only comparisons.
  void still_step(bool fading);
  // The next preview to render from out_of_date, never one alive now (it is rendered when it turns back).
  bool take_next();
  void compare_kept(obj_quennet_preview_animal& p);
  // Asks for the files of the next picture to make whose decode has not been asked for.
  void ask_ahead();
  void wake(obj_quennet_preview_animal& p);
  // Gives the menu picture's copy the memory made for it beside the frame loop, once it is there.
  void hand_over_backdrop_buffer();

  engine::ini placement_;  // the placement file as the entry read it
  engine::handle<obj_quennet_preview_animal> rendering_;
  step step_ = step::wait;
  int waited_ = 0;
  std::vector<std::string> job_files_;            // what rendering_'s picture is made from
  picture_decoder* decoded_ = nullptr;             // those files and the next pictures', decoded ahead
  std::set<uint64_t> asked_;                      // previews whose files were asked for
  bool entered_ = false;  // the entry's own frame has passed
  engine::handle<obj_quennet_preview_animal> waking_;  // picked, its rig's pages decoded: alive the next frame
  int waking_delay_ = 0;
  int buffer_frames_ = 0;  // frames the copy of the menu picture has waited for its memory
};

}  // namespace game
