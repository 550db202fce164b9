// Pictures of the scene about to start, decoded beside the frame loop while the old scene ends and the release
// scene passes, so the new scene's first frame finds them decoded. A load of the same file (the image cache,
// the menu's kept still pictures) takes the decoded pixels instead of decoding the file again, waiting for the
// decode when it is not done yet. A file replaced since its decode began is decoded again by the load.
// Owns: the decode task and its results. Not here: which files a scene needs (scene_flow.cpp), loading.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/background.hpp"
#include "engine/runtime/world.hpp"

namespace game {

class picture_prefetch {
 public:
  // Decodes the files (absolute paths) in order on a background task; what an earlier call left is dropped.
  void start(std::vector<std::string> files);
  // The decoded pixels of `file` if it was prefetched and has not changed since (waiting for its decode);
  // taken out of the prefetch. nullopt otherwise, also for a file that did not decode.
  std::optional<engine::gfx::pixmap> take(const std::string& file);
  // A decode asked for is still under way.
  bool busy();
  ~picture_prefetch();

 private:
  struct entry {
    std::string stamp;  // size and time of the file when the decode was asked for
    bool done = false;
    std::optional<engine::gfx::pixmap> pixels;
  };
  std::mutex mutex_;
  std::map<std::string, entry> files_;
  engine::background_task task_;
};

// A file's size and modification time, enough to see that it was replaced; "" when it is not there.
std::string file_stamp(const std::string& file);

// Starts decoding these files of either root (relative paths; missing ones are skipped) for the next scene.
void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths);
// The prefetched pixels of an absolute path, if any (see picture_prefetch::take).
std::optional<engine::gfx::pixmap> take_prefetched(engine::world& w, const std::string& file);

}  // namespace game
