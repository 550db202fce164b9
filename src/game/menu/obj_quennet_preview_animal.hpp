// One animal of the menu: its rig dressed with the child's saved part pictures (or the shipped defaults), shown
// most of the time as a still picture rendered once into a 200 x 200 image, and as the live rig while the menu
// controller has brought it to life. A tap opens the colouring stage or the repaint / play pop-up.
// Owns: dressing the rig, the still picture, releasing a dressing, the alive cycle's end, the tap.
// Not here: which animal comes to life and when (obj_quennet_menu_ctr), the pop-up (obj_quennet_sub_frame).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/canvas/saved_parts.hpp"
#include "game/globals.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

class picture_decoder;

inline constexpr int PREVIEW_SIZE = 200;  // side of the still picture, pixels

// The placement file as the last commit left it, even while that commit's save is still on its way to disk.
engine::ini placement_now(engine::world& w);
// The still pictures kept between menu entries, "A.png" with "A.key" (what it was made of) per animal. Only a
// cache: each picture is rendered again from the saved parts whenever its key no longer matches.
inline constexpr const char* STILL_CACHE_FOLDER = "cache/menu";

class obj_quennet_preview_animal : public mtObj {
 public:
  std::string anim_name;
  std::string standart_anim;
  double xscale = 0, yscale = 0;  // the menu table's scales
  sprite_ref preview_img;
  std::vector<sprite_ref> spr_die_list;  // part pictures of the current dressing
  bool is_animated = false;
  bool flag_anim_end = false;
  sprite_ref rig_sprite;  // the rig of the current dressing, as the cache handed it out

  // Loads the rig of `name` as this preview's image and dresses every part with its picture and placement.
  void set_custom_anim(const std::string& name);
  // Loads the atlas pages of this animal's rig into the rig host ahead of the rig itself, so that decoding them
  // and dressing the rig fall in different frames. True when a page had to be decoded now (none was loaded).
  bool load_rig_pages();
  // The files a still picture of this animal is made from, to decode ahead (picture_decoder): its rig's atlas
  // pages and the part pictures (not those the save queue holds in memory).
  std::vector<std::string> still_files();
  // Dresses a copy of the rig for the still picture only, set to `standart_anim`, from the files decoded ahead
  // where there are any (the pages so made are this picture's own): the preview goes on showing the picture it
  // has until show_still().
  void dress_for_still(picture_decoder* decoded);
  // Makes the premultiplied copies of the pictures the dressed copy is drawn from, which get_preview_img would
  // make otherwise.
  void prepare_still_drawing();
  // Renders the dressed rig (first frame of "final_idle", the table's scales) into a new still picture, saves
  // it, queues it for release at the next scene change and returns it. The copy dressed for the still picture
  // when there is one, else the rig shown.
  sprite_ref get_preview_img();
  // What the still picture is made of (the rig file, each part's picture file and placement, the scales), as
  // a text that changes whenever one of them does. Empty while a part's save is still on its way to disk.
  std::string still_key();
  // The same with the placement file already read (the menu reads it once for all sixteen).
  std::string still_key(const engine::ini& placement);
  // The still picture kept on disk from an earlier rendering (queued for release, like a fresh one), or none.
  sprite_ref kept_preview_img();
  // The kept still picture was made from what `key` (still_key()) describes; never for an empty key.
  bool kept_key_matches(const std::string& key);
  // Shows the still picture at scale 1 and lets the dressing go.
  void show_still();
  // Releases the rig and the part pictures of the current dressing (never the cache's built-ins), and the copy
  // dressed for the still picture.
  void release_dressing();
  // Lets go of the copy dressed for the still picture and of the pages made for it (the part pictures are in
  // spr_die_list).
  void drop_still_dressing();
  // The page images made for the copy dressed for the still picture (none once it is drawn or let go).
  const std::vector<int>& still_pages() const { return still_pages_; }

  void on_timer(int n) override;
  // A preview that goes with its still picture half made (the menu left meanwhile) lets its pages go.
  void on_destroy() override;
  void on_animation_end() override;
  void on_press() override;
  // The still picture's square around the preview counts, alive or not, so the target does not jump.
  bool mt_hit(double px, double py) const override;

 private:
  int next_slot_number();
  // Puts every part's picture and placement on r (when there is one), the pictures listed in spr_die_list.
  void dress(engine::rig* r, const std::string& name, picture_decoder* decoded);
  std::shared_ptr<engine::rig> still_rig_;  // dressed for the still picture, never shown
  std::vector<int> still_pages_;            // page images made for still_rig_ from decoded pixels
  int own_counter_ = 0;  // used only when no menu controller exists (a preview on its own)
};

}  // namespace game
