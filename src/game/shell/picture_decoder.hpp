// PNG files decoded beside the frame loop ahead of the frame that uses them, in the order they were asked for.
// The work runs at the lowest priority the system has, in the time the frame loop leaves (a frame waiting for
// the display), so it never takes a share of a frame on a device with one core. A frame that needs a file
// before its turn decodes it itself; one that needs the file being decoded waits for that file alone. A file
// replaced since it was asked for is not served (the caller reads the new one).
// Two kinds of callers: the next scene's pictures (prefetch.hpp: a load takes a file whether or not its decode
// is over) and the menu's still pictures (taken only once ready, a later frame otherwise).
// The task lives as long as the decoder and waits for work between batches: a new thread for each batch would
// be run at once, at normal priority, for a whole time slice, taking that share of the frame it starts in.
// Owns: the decode task, the queue and the decoded pixels. Not here: which files anyone needs.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/background.hpp"

namespace game {

class picture_decoder {
 public:
  picture_decoder() = default;
  picture_decoder(const picture_decoder&) = delete;
  picture_decoder& operator=(const picture_decoder&) = delete;
  // Waits for the file being decoded; the rest of the queue is dropped.
  ~picture_decoder();

  // Queues the files (absolute paths) not asked for before, after those already waiting. With frames > 1 each
  // is a horizontal strip of that many frames (an animated sprite's file), cut into them beside the frame loop too.
  void ask(const std::vector<std::string>& files, int frames = 1);
  // These files instead of whatever was asked for before (dropped, decoded or not); asked again for the same
  // files, none replaced or taken since, the decode under way goes on.
  void start(const std::vector<std::string>& files, int frames = 1);
  // The file's decode is over (whether it worked or not), or it was never asked for.
  bool ready(const std::string& file);
  // The decoded pixels, taken out: at once when the decode is over, after it when it is under way; a file still
  // waiting in the queue is decoded here and now. nullopt when the file was never asked for (or already taken),
  // did not decode or changed since it was asked for.
  std::optional<engine::gfx::pixmap> take(const std::string& file);
  // The same for a strip: its frames, left to right (a single picture: one). nullopt also for a file that is no
  // strip of the frames asked for.
  std::optional<std::vector<engine::gfx::pixmap>> take_frames(const std::string& file);
  // take(), but never waiting or decoding: nullopt also while the decode is not over.
  std::optional<engine::gfx::pixmap> take_ready(const std::string& file);
  // A file asked for is not decoded yet.
  bool busy();
  // The task is decoding the file now, whether or not it is still wanted (for tests that hold a decode).
  bool decoding(const std::string& file);
  // Drops the files from the queue and their results (a file being decoded is dropped when it is done).
  void forget(const std::vector<std::string>& files);
  // The same for every file.
  void forget_all();

 private:
  enum class state { waiting, decoding, done };
  struct entry {
    std::string stamp;  // size and time of the file when it was asked for
    state now = state::waiting;
    int frames = 1;
    std::vector<engine::gfx::pixmap> pictures;  // empty when it did not decode (or is no strip of `frames`)
  };
  void run();
  // The file's picture, or a strip's frames; empty when it does not decode (or is no strip of `frames`).
  static std::vector<engine::gfx::pixmap> decode(const std::string& file, int frames);
  // Takes the entry out and checks the file is still the one asked for.
  std::optional<std::vector<engine::gfx::pixmap>> take_out(std::map<std::string, entry>::iterator it,
                                                           const std::string& file);

  std::mutex mutex_;
  std::condition_variable decoded_;  // signalled whenever a decode ends
  std::condition_variable work_;     // signalled when files are asked for, and when the decoder goes
  std::deque<std::string> queue_;
  std::map<std::string, entry> files_;
  std::string under_way_;  // the file the task is decoding (its entry may be gone meanwhile)
  bool started_ = false;   // the task is running (from the first file asked for)
  bool stopping_ = false;  // the decoder is going: the task ends
  engine::background_task task_;
};

// A file's size and modification time, enough to see that it was replaced; "" when it is not there.
std::string file_stamp(const std::string& file);

}  // namespace game
