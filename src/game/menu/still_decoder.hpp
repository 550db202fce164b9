// The PNG files the menu's still pictures are made from (each rig's atlas pages, the part pictures), decoded
// beside the frame loop ahead of the frame that uses them. The work runs at the lowest priority the system has,
// in the time the frame loop leaves (a frame waiting for the display), so it never slows a frame down; a frame
// that needs a file before its decode is over loads the file itself. A file replaced since its decode was asked
// for is not served.
// Owns: the decode task and its results. Not here: which files a picture needs (obj_quennet_preview_animal).
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/background.hpp"

namespace game {

class still_decoder {
 public:
  still_decoder() = default;
  still_decoder(const still_decoder&) = delete;
  still_decoder& operator=(const still_decoder&) = delete;
  // Waits for the file being decoded; the rest of the queue is dropped.
  ~still_decoder();
  // The one the menus share: it outlives every scene, so a scene change never waits for a decode.
  static still_decoder& shared();

  // Queues the files (absolute paths) not asked for before, after those already waiting.
  void ask(const std::vector<std::string>& files);
  // The file's decode is over (whether it worked or not), or it was never asked for.
  bool ready(const std::string& file);
  // The decoded pixels, taken out; nullopt when the decode is not over, did not work, was never asked for or
  // the file changed since it was asked for. Never waits.
  std::optional<engine::gfx::pixmap> take(const std::string& file);
  // Drops the files from the queue and their results (a file being decoded is dropped when it is done).
  void forget(const std::vector<std::string>& files);
  // The same for every file.
  void forget_all();

 private:
  struct entry {
    std::string stamp;  // size and time of the file when it was asked for
    bool done = false;
    std::optional<engine::gfx::pixmap> pixels;
  };
  void run();

  std::mutex mutex_;
  std::deque<std::string> queue_;
  std::map<std::string, entry> files_;
  bool running_ = false;
  engine::background_task task_;
};

}  // namespace game
