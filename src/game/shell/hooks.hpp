// Numbered hooks: operations of an entity that another entity runs by number (a close button runs hook `ev` of
// entity `obj`). An entity type that offers hooks implements run_hook.
#pragma once

#include "engine/runtime/entity.hpp"

namespace game {

struct hook_target {
  virtual ~hook_target() = default;
  virtual void run_hook(int n) = 0;
};

// Runs hook n of e when e still exists and offers hooks; false otherwise.
inline bool run_hook(const engine::handle<engine::entity>& e, int n) {
  auto* t = dynamic_cast<hook_target*>(e.get());
  if (!t) return false;
  t->run_hook(n);
  return true;
}

}  // namespace game
