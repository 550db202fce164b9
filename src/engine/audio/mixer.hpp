// The software mixer: streams, playbacks and the mix that a device pulls.
// Owns: streams (an Ogg Vorbis file checked once, decoded afresh by each playback as it plays), playback
// handles with priority, loop, gain fades, track position, stop and the global pause; the registry of built-in
// sound assets by name; the recording of every playback started (for tests); the mix with soft limiting.
// Not here: the device (platform/sdl_audio_device pulls render() from SDL's callback; null_device.hpp pulls it
// frame by frame when headless), finding a sound file by the game's rules (the game's sound manager).
//
// Threads: every method except render() belongs to the frame loop. render() belongs to the device's callback
// thread (or to the frame loop when headless). The two meet only through a command ring and per-voice atomics:
// render() never takes a lock or waits for the frame loop.
// Handles of streams and playbacks are positive ints from one counter, never reused; -1 means none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/command_ring.hpp"
#include "engine/audio/ogg_decoder.hpp"

namespace engine::audio {

class voice;

constexpr int NO_HANDLE = -1;

// One playback started, as the recording lists it.
struct playback_record {
  int handle = NO_HANDLE;
  std::string name;  // the stream's name: its asset name, or the file name without folder and extension
  double gain = 1;   // the last gain asked for (a later set_gain updates it)
  bool loop = false;
  int priority = 0;
};

class mixer {
 public:
  static constexpr int CHANNELS = 2;  // the mix is always interleaved stereo float

  explicit mixer(int device_rate = 48000, int voice_limit = 32);
  // The device must be closed before the mixer goes: render() must not run during or after this.
  ~mixer();
  mixer(const mixer&) = delete;
  mixer& operator=(const mixer&) = delete;

  int rate() const { return rate_; }
  int voice_limit() const { return voice_limit_; }

  // --- streams ---------------------------------------------------------------------------------------------
  // Checks that the file opens as Ogg Vorbis; the handle, or NO_HANDLE with one log line naming the file.
  // `name` is what the recording shows; by default the file name without folder and extension.
  // With `error` given, the reason lands there instead of the log (the caller writes its own line).
  int create_stream(const std::filesystem::path& file, const std::string& name = "", std::string* error = nullptr);
  // Stops the stream's playbacks and forgets it.
  void destroy_stream(int stream);
  bool stream_exists(int stream) const;
  // Length in seconds (0 for an unknown stream).
  double stream_length(int stream) const;
  std::string stream_name(int stream) const;

  // --- built-in sound assets ---------------------------------------------------------------------------------
  // The game fills this name -> file table; a stream for a name is created at its first play and kept.
  void register_asset(const std::string& name, const std::filesystem::path& file);
  bool has_asset(const std::string& name) const;
  int play_asset(const std::string& name, int priority = 10, bool loop = false);

  // --- playbacks ----------------------------------------------------------------------------------------------
  // Starts a new playback of `stream` (earlier ones keep playing). When the voice limit is reached, the
  // playing voice of lowest priority (the oldest of equals) yields if its priority is not above `priority`;
  // otherwise the new one is refused. The handle, or NO_HANDLE.
  int play(int stream, int priority = 10, bool loop = false);
  void stop(int playback);
  void stop_stream(int stream);
  void stop_all();
  // From play() until it ends by itself, is stopped, or fails. A paused playback is still playing.
  bool is_playing(int playback) const;
  bool stream_is_playing(int stream) const;
  // Linear fade from the current gain to `gain` over `fade_ms` milliseconds (0: at once).
  void set_gain(int playback, double gain, double fade_ms = 0);
  // The gain of every playback of `stream`, now (with the fade) and for playbacks started later.
  void set_stream_gain(int stream, double gain, double fade_ms = 0);
  // The gain last asked for; 0 for a playback that is not playing.
  double get_gain(int playback) const;
  // Track position in seconds; 0 once the playback has ended or for an unknown handle.
  double get_position(int playback) const;
  void set_position(int playback, double seconds);
  int playing_count() const;

  // Holds all sound (the device keeps pulling silence; positions stand still) and lets it go on.
  void pause_all();
  void resume_all();
  bool paused() const;

  // --- recording -----------------------------------------------------------------------------------------------
  void set_recording(bool on) { recording_ = on; }
  const std::vector<playback_record>& recorded() const { return records_; }
  void clear_recorded() {
    records_.clear();
    record_index_.clear();
  }

  // --- output ---------------------------------------------------------------------------------------------------
  // Writes `frames` interleaved stereo frames to `out`. Device thread (or frame loop when headless) only.
  void render(float* out, int frames);
  // The headless device: renders `frames` frames and throws them away, so positions and ends advance exactly
  // as in play. Frame loop only, and only when no device thread is pulling.
  void advance_frames(int frames);
  // Device frames rendered so far.
  int64_t frames_rendered() const;

 private:
  struct command {
    enum class kind : uint8_t { start, stop, gain, seek } what = kind::start;
    voice* target = nullptr;
    float value = 0;     // gain
    int frames = 0;      // fade length
    int64_t at = 0;      // seek frame
    uint32_t generation = 0;
  };
  struct stream_entry {
    std::string name;
    std::filesystem::path file;
    stream_info info;
    double gain = 1;  // the starting gain of new playbacks
    std::unique_ptr<ogg_decoder> spare;  // the decoder that checked the file, reused by the first play
  };
  struct playback_entry {
    voice* v = nullptr;
    int stream = NO_HANDLE;
    std::string name;
    std::filesystem::path file;
    int priority = 0;
    uint64_t order = 0;
    bool stopped = false;
    double gain = 1;
    double pending_position = 0;
    uint32_t seek_requested = 0;
    uint32_t sent = 0;  // commands pushed for this voice
  };

  bool live(const playback_entry& p) const;
  const playback_entry* find_live(int playback) const;
  void reap() const;
  bool send(playback_entry& p, command c);
  void drain_commands();
  void record_gain(int playback, double gain);

  int rate_;
  int voice_limit_;
  int next_handle_ = 1;
  uint64_t next_order_ = 0;
  std::map<int, stream_entry> streams_;
  std::map<std::string, std::filesystem::path> assets_;
  std::map<std::string, int> asset_streams_;
  // Mutable: reaping finished voices is bookkeeping that even a const query may do.
  mutable std::map<int, playback_entry> playbacks_;
  bool recording_ = false;
  std::vector<playback_record> records_;
  std::map<int, size_t> record_index_;

  // --- shared with the render side ---
  command_ring<command> commands_;
  struct render_side;
  std::unique_ptr<render_side> rs_;
};

}  // namespace engine::audio
