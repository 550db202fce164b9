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
  // With frames > 1 each file is a horizontal strip of that many frames, cut into them there too.
  void start(std::vector<std::string> files, int frames = 1);
  // The decoded pixels of `file` if it was prefetched and has not changed since (waiting for its decode);
  // taken out of the prefetch: one picture, or a strip's frames. nullopt otherwise, also for a file that did
  // not decode (or is no strip of the frames asked for).
  std::optional<engine::gfx::pixmap> take(const std::string& file);
  std::optional<std::vector<engine::gfx::pixmap>> take_frames(const std::string& file);
  // A decode asked for is still under way.
  bool busy();
  ~picture_prefetch();

 private:
  struct entry {
    std::string stamp;  // size and time of the file when the decode was asked for
    bool done = false;
    std::vector<engine::gfx::pixmap> frames;  // empty when it did not decode
  };
  std::optional<entry> take_entry(const std::string& file);
  std::mutex mutex_;
  std::map<std::string, entry> files_;
  int frames_ = 1;
  engine::background_task task_;
};

// A file's size and modification time, enough to see that it was replaced; "" when it is not there.
std::string file_stamp(const std::string& file);

// Starts decoding these files of either root (relative paths; missing ones are skipped) for the next scene.
// With frames > 1 they are strips of that many frames (an animated sprite's file).
void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths, int frames = 1);
// The prefetched pixels of an absolute path, if any (see picture_prefetch::take).
std::optional<engine::gfx::pixmap> take_prefetched(engine::world& w, const std::string& file);
std::optional<std::vector<engine::gfx::pixmap>> take_prefetched_frames(engine::world& w, const std::string& file);

}  // namespace game
