// The mixer's two halves: the frame-loop side (handles, streams, limits, recording) and the render side
// (active voices, the mix, the limiter). See mixer.hpp for the threading contract.
#include "engine/audio/mixer.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/audio/soft_limiter.hpp"
#include "engine/audio/voice.hpp"
#include "engine/runtime/log.hpp"

namespace engine::audio {

namespace {
// Device frames mixed per pass; the scratch buffer is sized once for it.
constexpr int CHUNK_FRAMES = 1024;
// Far more than a frame of game code can send; the render side drains it every callback.
constexpr size_t COMMAND_CAPACITY = 8192;
}  // namespace

// What render works on. The voice pointers are borrowed: the playback entries own the voices and
// delete them. paused and rendered are atomic because the frame loop uses them too.
struct mixer::render_side {
  std::vector<voice*> active;  // capacity fixed at construction: push_back never allocates
  size_t capacity = 0;
  std::vector<float> acc;
  std::vector<float> scratch;  // advance_frames' throw-away output
  std::atomic<bool> paused{false};
  std::atomic<int64_t> rendered{0};
};

// A rate or limit of zero or less falls back to 48000 or to one voice, so later code can divide by
// the rate and count on a limit of at least one.
mixer::mixer(int device_rate, int voice_limit)
    : rate_(device_rate > 0 ? device_rate : 48000),
      voice_limit_(voice_limit > 0 ? voice_limit : 1),
      commands_(COMMAND_CAPACITY),
      rs_(std::make_unique<render_side>()) {
  // Stopped voices ramp out for a few ms while new ones start, so the render side holds more than the limit.
  rs_->capacity = static_cast<size_t>(voice_limit_) * 2 + 8;
  // A limit of 32 gives room for 72 voices: 32 playing, 32 ramping out and 8 spare.
  rs_->active.reserve(rs_->capacity);
  rs_->acc.resize(CHUNK_FRAMES * CHANNELS);
}

// Deletes voices without asking whether the render side still uses them, so the audio device must
// have stopped pulling before the mixer goes.
mixer::~mixer() {
  for (auto& [h, p] : playbacks_) delete p.v;
}

// --- streams ----------------------------------------------------------------------------------------------------

int mixer::create_stream(const std::filesystem::path& file, const std::string& name, std::string* error_out) {
  // Opening the file now both proves it readable and supplies its length and rate. The decoder is
  // then kept as the spare for the first play, which saves a second open.
  std::string error;
  auto decoder = ogg_decoder::open(file, error);
  if (!decoder) {
    if (error_out)
      *error_out = error;
    else
      log_warn(str("audio: cannot open stream ", file.string(), ": ", error));
    return NO_HANDLE;
  }
  // Streams and playbacks draw from the same counter, so a stream handle never equals a playback
  // handle.
  int h = next_handle_++;
  stream_entry& s = streams_[h];
  s.name = name.empty() ? file.stem().string() : name;
  s.file = file;
  s.info = decoder->info();
  s.spare = std::move(decoder);
  return h;
}

// Voices own their decoders, so the stream entry can go while its stopped voices are still ramping
// out. The asset names that lead to it go too, or play_asset would find a dead handle.
void mixer::destroy_stream(int stream) {
  stop_stream(stream);
  streams_.erase(stream);
  for (auto it = asset_streams_.begin(); it != asset_streams_.end();) {
    if (it->second == stream)
      it = asset_streams_.erase(it);
    else
      ++it;
  }
}

bool mixer::stream_exists(int stream) const { return streams_.count(stream) != 0; }

double mixer::stream_length(int stream) const {
  auto it = streams_.find(stream);
  if (it == streams_.end() || it->second.info.rate <= 0) return 0;
  return static_cast<double>(it->second.info.frames) / it->second.info.rate;
}

std::string mixer::stream_name(int stream) const {
  auto it = streams_.find(stream);
  return it == streams_.end() ? std::string() : it->second.name;
}

// --- assets -------------------------------------------------------------------------------------------------------

void mixer::register_asset(const std::string& name, const std::filesystem::path& file) {
  // Only the path is stored. The file is first opened by play_asset, so a missing one shows up
  // there.
  assets_[name] = file;
  auto it = asset_streams_.find(name);
  if (it != asset_streams_.end()) {
    // A new file for a known name: the next play opens the new one; what plays now plays on.
    streams_.erase(it->second);
    asset_streams_.erase(it);
  }
}

bool mixer::has_asset(const std::string& name) const { return assets_.count(name) != 0; }

// The first play of a name opens a stream and remembers it for later plays. A failed open is not
// remembered, so the next play tries again.
int mixer::play_asset(const std::string& name, int priority, bool loop) {
  auto found = asset_streams_.find(name);
  int stream = NO_HANDLE;
  if (found != asset_streams_.end()) {
    stream = found->second;
  } else {
    auto file = assets_.find(name);
    if (file == assets_.end()) {
      log_warn(str("audio: no sound asset named \"", name, "\" (did the game register it?)"));
      return NO_HANDLE;
    }
    stream = create_stream(file->second, name);
    if (stream == NO_HANDLE) return NO_HANDLE;
    asset_streams_[name] = stream;
  }
  return play(stream, priority, loop);
}

// --- playbacks ----------------------------------------------------------------------------------------------------

bool mixer::live(const playback_entry& p) const { return !p.stopped && !p.v->finished(); }

// Reaps first, so the pointer returned is good only until the next call that reaps.
const mixer::playback_entry* mixer::find_live(int playback) const {
  reap();
  auto it = playbacks_.find(playback);
  if (it == playbacks_.end() || !live(it->second)) return nullptr;
  return &it->second;
}

// Frees voices on the frame loop's side, so the audio callback never has to, and logs those that
// failed or found no room.
void mixer::reap() const {
  for (auto it = playbacks_.begin(); it != playbacks_.end();) {
    const playback_entry& p = it->second;
    // Being finished is not enough: a command still in the ring holds a raw pointer to the voice.
    // With 3 sent and 2 consumed the entry stays until the third has been handled.
    if (p.v->finished() && p.v->commands_consumed() == p.sent) {
      voice_end why = p.v->end_reason();
      if (why == voice_end::failed)
        log_warn(str("audio: playback of ", p.name, " ended early: ", vorbis_error_text(p.v->decoder_error()),
                     " in ", p.file.string()));
      else if (why == voice_end::no_room)
        log_warn(str("audio: playback of ", p.name, " dropped: the mixer had no free voice"));
      delete p.v;
      it = playbacks_.erase(it);
    } else {
      ++it;
    }
  }
}

bool mixer::send(playback_entry& p, command c) {
  c.target = p.v;
  if (!commands_.push(c)) {
    log_error("audio: command ring full: is the audio device still pulling samples?");
    return false;
  }
  // Counted only after a successful push. Counting a lost command would keep sent ahead of
  // consumed for good, and the voice would never be freed.
  ++p.sent;
  return true;
}

int mixer::play(int stream, int priority, bool loop) {
  reap();
  auto s = streams_.find(stream);
  if (s == streams_.end()) {
    log_warn(str("audio: play of unknown stream ", stream));
    return NO_HANDLE;
  }
  // The voice limit: the lowest priority yields, the oldest among equals.
  int busy = 0;
  int victim = NO_HANDLE;
  const playback_entry* weakest = nullptr;
  for (const auto& [h, p] : playbacks_) {
    if (!live(p)) continue;
    ++busy;
    // With priorities 5, 2, 2 started in that order, the second playback is chosen: lowest
    // priority first, then the smaller order number.
    if (!weakest || p.priority < weakest->priority || (p.priority == weakest->priority && p.order < weakest->order)) {
      weakest = &p;
      victim = h;
    }
  }
  if (busy >= voice_limit_) {
    // Only a strictly higher priority refuses the newcomer; at equal priority the oldest playback
    // gives way. weakest is set here, because the limit is at least one.
    if (weakest->priority > priority) {
      log_debug(str("audio: ", s->second.name, " refused: all ", voice_limit_, " voices play higher priorities"));
      return NO_HANDLE;
    }
    // Marks the victim stopped at once, so it no longer counts as live though its voice still
    // ramps out. stop() reaps and may erase entries, so weakest must not be used after this.
    stop(victim);
  }

  // The first play takes the spare and leaves null behind, so later plays open a decoder of their
  // own. One stream can therefore sound several times at once.
  std::unique_ptr<ogg_decoder> decoder = std::move(s->second.spare);
  if (!decoder) {
    std::string error;
    decoder = ogg_decoder::open(s->second.file, error);
    if (!decoder) {
      log_warn(str("audio: cannot open stream ", s->second.file.string(), ": ", error));
      return NO_HANDLE;
    }
  }
  int h = next_handle_++;
  playback_entry& p = playbacks_[h];
  p.v = new voice(std::move(decoder), rate_, loop, static_cast<float>(s->second.gain));
  p.gain = s->second.gain;
  p.stream = stream;
  p.name = s->second.name;
  p.file = s->second.file;
  p.priority = priority;
  p.order = next_order_++;
  command c;
  c.what = command::kind::start;
  if (!send(p, c)) {
    // The start never entered the ring, so the render side does not know this voice and it can be
    // deleted right here.
    delete p.v;
    playbacks_.erase(h);
    return NO_HANDLE;
  }
  if (recording_) {
    // Keeps the record's index, through which record_gain later updates the gain.
    record_index_[h] = records_.size();
    records_.push_back({h, p.name, p.gain, loop, priority});
  }
  return h;
}

void mixer::stop(int playback) {
  reap();
  auto it = playbacks_.find(playback);
  if (it == playbacks_.end() || it->second.stopped) return;
  playback_entry& p = it->second;
  // Set before the command is handled, so is_playing turns false at once and a second stop sends
  // nothing.
  p.stopped = true;
  if (p.v->finished()) return;
  command c;
  c.what = command::kind::stop;
  send(p, c);
}

void mixer::stop_stream(int stream) {
  reap();
  // Handles are collected first because stop() reaps, which may erase entries from the map being
  // walked.
  std::vector<int> hs;
  for (const auto& [h, p] : playbacks_)
    if (p.stream == stream) hs.push_back(h);
  for (int h : hs) stop(h);
}

void mixer::stop_all() {
  reap();
  std::vector<int> hs;
  // Collected first for the same reason as in stop_stream.
  for (const auto& [h, p] : playbacks_) hs.push_back(h);
  for (int h : hs) stop(h);
}

bool mixer::is_playing(int playback) const { return find_live(playback) != nullptr; }

bool mixer::stream_is_playing(int stream) const {
  reap();
  for (const auto& [h, p] : playbacks_)
    if (p.stream == stream && live(p)) return true;
  return false;
}

int mixer::playing_count() const {
  reap();
  int n = 0;
  for (const auto& [h, p] : playbacks_)
    if (live(p)) ++n;
  return n;
}

void mixer::record_gain(int playback, double gain) {
  auto r = record_index_.find(playback);
  if (r != record_index_.end()) records_[r->second].gain = gain;
}

void mixer::set_gain(int playback, double gain, double fade_ms) {
  reap();
  auto it = playbacks_.find(playback);
  if (it == playbacks_.end() || !live(it->second)) return;
  // clamp would let NaN through, so a gain that is not finite becomes silence first.
  if (!std::isfinite(gain)) gain = 0;
  gain = std::clamp(gain, 0.0, 16.0);
  playback_entry& p = it->second;
  p.gain = gain;
  command c;
  c.what = command::kind::gain;
  c.value = static_cast<float>(gain);
  // Milliseconds become device frames: 50 ms at 48000 is 2400. A fade that is zero, negative or
  // not finite gives 0 frames.
  c.frames = std::isfinite(fade_ms) && fade_ms > 0 ? static_cast<int>(std::lround(fade_ms * rate_ / 1000.0)) : 0;
  send(p, c);
  record_gain(playback, gain);
}

void mixer::set_stream_gain(int stream, double gain, double fade_ms) {
  reap();
  auto s = streams_.find(stream);
  if (s == streams_.end()) return;
  // Stored for later plays, which start at this gain. Live playbacks are then changed one by one,
  // and set_gain applies the same limits to the raw value.
  s->second.gain = std::isfinite(gain) ? std::clamp(gain, 0.0, 16.0) : 0.0;
  std::vector<int> hs;
  for (const auto& [h, p] : playbacks_)
    if (p.stream == stream && live(p)) hs.push_back(h);
  for (int h : hs) set_gain(h, gain, fade_ms);
}

double mixer::get_gain(int playback) const {
  const playback_entry* p = find_live(playback);
  return p ? p->gain : 0;
}

double mixer::get_position(int playback) const {
  const playback_entry* p = find_live(playback);
  if (!p) return 0;
  // Until the render side has taken the newest seek, the voice still reports its old place, so the
  // requested one is returned. A read straight after seeking to 10 s gives 10.
  if (p->v->seek_acknowledged() < p->seek_requested) return p->pending_position;
  const stream_info& info = p->v->info();
  return static_cast<double>(p->v->position_frames()) / info.rate;
}

void mixer::set_position(int playback, double seconds) {
  reap();
  auto it = playbacks_.find(playback);
  if (it == playbacks_.end() || !live(it->second)) return;
  playback_entry& p = it->second;
  const stream_info& info = p.v->info();
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // Counted at the file's own rate, not the device's: 1.5 s at 44100 is frame 66150. The end is a
  // limit only when the length is above zero.
  auto frame = static_cast<int64_t>(std::llround(seconds * info.rate));
  if (info.frames > 0) frame = std::min(frame, info.frames);
  command c;
  c.what = command::kind::seek;
  c.at = frame;
  c.generation = p.seek_requested + 1;
  // The new generation is recorded only once the seek is in the ring; otherwise get_position would
  // wait for an acknowledgement that cannot come.
  if (send(p, c)) {
    p.seek_requested = c.generation;
    p.pending_position = static_cast<double>(frame) / info.rate;
  }
}

// Only sets a flag: render then gives silence and leaves the voices where they are, while commands
// are still taken.
void mixer::pause_all() { rs_->paused.store(true, std::memory_order_release); }
void mixer::resume_all() { rs_->paused.store(false, std::memory_order_release); }
bool mixer::paused() const { return rs_->paused.load(std::memory_order_acquire); }

// --- render side ----------------------------------------------------------------------------------------------------

void mixer::drain_commands() {
  render_side& r = *rs_;
  command c;
  while (commands_.pop(c)) {
    voice* v = c.target;
    if (c.what == command::kind::start) {
      // Staying below the reserved capacity keeps push_back from allocating inside the audio
      // callback.
      if (r.active.size() >= r.capacity) {
        // Make room by ending a voice that is only ramping out; with none, the newcomer cannot play.
        auto it = std::find_if(r.active.begin(), r.active.end(), [](voice* a) { return a->stopping(); });
        if (it != r.active.end()) {
          voice* old = *it;
          r.active.erase(it);
          // Taken out of active before it is retired, because the frame loop may delete a voice
          // once it is finished and its commands are consumed.
          old->retire(voice_end::stopped);
          r.active.push_back(v);
        } else {
          v->retire(voice_end::no_room);
        }
      } else {
        r.active.push_back(v);
      }
    } else if (!v->finished()) {
      // A command for a finished voice has no effect but is still counted below, since reap waits
      // for the counts to match.
      if (c.what == command::kind::stop)
        v->begin_stop();
      else if (c.what == command::kind::gain)
        v->fade_to(c.value, c.frames);
      else if (c.what == command::kind::seek)
        v->seek(c.at, c.generation);
    }
    // Last touch for this command: after it the frame loop may free a finished voice.
    v->note_command();
  }
}

void mixer::render(float* out, int frames) {
  render_side& r = *rs_;
  // Comes before the checks below, so commands are handled even for zero frames or while paused.
  drain_commands();
  if (frames <= 0) return;
  // Paused frames count as well, so frames_rendered keeps rising during a pause.
  r.rendered.fetch_add(frames, std::memory_order_relaxed);
  if (r.paused.load(std::memory_order_acquire)) {
    std::memset(out, 0, sizeof(float) * frames * CHANNELS);
    return;
  }
  for (int done = 0; done < frames;) {
    // Passes never exceed the size of acc: 2500 frames are mixed as 1024, 1024 and 452.
    int n = std::min(CHUNK_FRAMES, frames - done);
    float* acc = r.acc.data();
    std::memset(acc, 0, sizeof(float) * n * CHANNELS);
    // Kept in start order (no swap-removal), so the sum is the same from run to run.
    for (size_t i = 0; i < r.active.size();) {
      voice* v = r.active[i];
      if (v->mix(acc, n)) {
        ++i;
        continue;
      }
      // The index stays put, because the next voice has moved into this slot.
      r.active.erase(r.active.begin() + static_cast<long>(i));
      // Stopping is tested first, so a voice that was asked to stop is not reported as failed.
      v->retire(v->stopping() ? voice_end::stopped : v->failed() ? voice_end::failed : voice_end::ended);
    }
    float* o = out + static_cast<size_t>(done) * CHANNELS;
    // The limiter works on the finished sum, so voices can add up past full scale in acc first.
    for (int i = 0; i < n * CHANNELS; ++i) o[i] = soft_limit(acc[i]);
    done += n;
  }
}

// Runs the mix without a device and throws the sound away, so voices still advance and end. It
// pops the command ring like the callback does, so it must not run while a device is pulling.
void mixer::advance_frames(int frames) {
  if (frames <= 0) {
    drain_commands();
    return;
  }
  // One chunk is enough, since each pass overwrites the last. This may allocate, which render
  // itself avoids.
  rs_->scratch.resize(static_cast<size_t>(std::min(frames, CHUNK_FRAMES)) * CHANNELS);
  for (int done = 0; done < frames;) {
    int n = std::min(CHUNK_FRAMES, frames - done);
    render(rs_->scratch.data(), n);
    done += n;
  }
}

int64_t mixer::frames_rendered() const { return rs_->rendered.load(std::memory_order_relaxed); }

}  // namespace engine::audio
