// Saves of the child's work written beside the frame loop: a group of files (pictures encoded as PNG there,
// texts as they are) goes to one background worker, in the order the saves were asked for, and is written all
// or nothing (storage::write_files_together). Until a file is on disk its newest content is kept here, so
// whoever reads it back in the meantime (the finished animal, the menu, the next commit's placement file) sees
// the save at once, as if it had been written in the frame that asked for it.
// Owns: the worker, the queue of saves, the files not yet on disk. Not here: what is saved (canvas_commit.cpp).
// A quit (the queue's end) waits for every save; a kill loses at most the group in flight, never a torn file.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/background.hpp"
#include "engine/runtime/world.hpp"
#include "game/globals.hpp"

namespace engine {
class storage;
}

namespace game {

struct save_file {
  std::string rel;                                     // in writable storage
  std::shared_ptr<const engine::gfx::pixmap> picture;  // saved as PNG; when null, `text` is saved as it is
  std::string text;
  // A picture read back again in this scene (a part's paint, for the finished animal) is kept in memory once
  // written, until the scene's release; the others go as soon as they are on disk.
  bool keep = false;
};

class save_queue {
 public:
  explicit save_queue(engine::storage& store);
  ~save_queue();
  save_queue(const save_queue&) = delete;
  save_queue& operator=(const save_queue&) = delete;

  // Saves waiting beyond this make the next one wait for the worker: a game saves a few groups a minute, so
  // only a flood (a benchmark's loop) ever waits, and the pictures held meanwhile stay bounded.
  static constexpr size_t MAX_WAITING = 24;

  // Queues the files to be written together. `made_folder`, when not empty, was made for this save and goes
  // again should the write fail (its existence says the animal was painted). `what` names the save in logs.
  void write_together(std::vector<save_file> files, std::string made_folder, std::string what);

  // The newest content of a file whose save has not reached the disk yet; null / nullopt when none is waiting.
  // Pictures saved with `keep` and written since the last forget_written() stay here too, so reading one back
  // (the finished animal reads every part of the stage) costs no decoding.
  std::shared_ptr<const engine::gfx::pixmap> saved_picture(const std::string& rel) const;
  std::optional<std::string> pending_text(const std::string& rel) const;
  bool pending(const std::string& rel) const;

  // Lets the pictures already on disk go (at each scene change's release).
  void forget_written();
  // Waits until every queued save is on disk (or has failed, logged).
  void finish();
  // Saves queued and not yet done.
  size_t waiting() const;

 private:
  struct job {
    uint64_t id = 0;
    std::vector<save_file> files;
    std::string made_folder, what;
  };
  void work();
  bool run(const job& j);

  engine::storage& store_;
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<const job>> jobs_;          // front: the one being written
  std::map<std::string, std::pair<uint64_t, save_file>> files_;  // rel -> the newest waiting content, by job id
  std::map<std::string, std::shared_ptr<const engine::gfx::pixmap>> written_;  // on disk, as they were saved
  uint64_t next_id_ = 1;
  bool working_ = false;
  engine::background_task worker_;
};

// The game's save queue over the world's writable storage, made on first use; null without storage.
save_queue* saves_of(engine::world& w);

// The picture `rel` of writable storage as an image of the cache under `name`, its origin at its centre: from
// the save queue while its save is waiting, else loaded from the file (loadSprite). None when neither exists.
sprite_ref load_saved_sprite(engine::world& w, const std::string& rel, const std::string& name);
// The file rel exists in writable storage, or waits to be written there.
bool saved_file_exists(engine::world& w, const std::string& rel);

}  // namespace game
