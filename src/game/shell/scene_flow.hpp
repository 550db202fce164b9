// Scene changes: room_goto_ext sends every change through the release scene rm_free_res, where the images loaded
// since the previous change are released (and the next scene's largest pictures decoded, a few frames at most),
// and starts the cross-fade into the target scene.
#pragma once

#include <string>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/globals.hpp"

namespace game {

// kind: -1 no transition, 0 cross-fade. release: through the release scene (the game always passes true).
// The change happens at the end of the frame; the caller's code after the call still runs in the old scene.
void room_goto_ext(engine::world& w, const std::string& target, int kind = 0, bool release = true);
// Starts decoding the largest pictures of `scene` beside the frame loop (prefetch.hpp), as room_goto_ext does:
// a scene that knows its next one early starts them sooner; asked again, a decode under way goes on.
void prefetch_scene_pictures(engine::world& w, const std::string& scene);

// The release entity: lives from the call in the old scene until the target scene starts.
class obj_free_res : public engine::entity {
 public:
  std::string rmm;
  int type = -1;
  bool rmm_set = false;

  void on_create() override;
  void on_scene_start() override;
  void on_timer(int n) override;
  void on_destroy() override;

 private:
  sprite_ref capture_;
  int held_frames_ = 0;  // frames the release scene stayed for the next scene's pictures
};

}  // namespace game
