#include "game/shell/save_queue.hpp"

#include <chrono>
#include <filesystem>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/shell/image_cache.hpp"

namespace game {

save_queue::save_queue(engine::storage& store) : store_(store) {}

save_queue::~save_queue() { finish(); }

void save_queue::write_together(std::vector<save_file> files, std::string made_folder, std::string what) {
  bool start = false;
  {
    std::unique_lock lock(mutex_);
    if (jobs_.size() >= MAX_WAITING) {
      // Everything waiting is written first (a join, which runs a cooperative worker to its end at once).
      lock.unlock();
      finish();
      lock.lock();
    }
    auto j = std::make_shared<job>(job{next_id_++, std::move(files), std::move(made_folder), std::move(what)});
    for (const save_file& f : j->files) files_[f.rel] = {j->id, f};
    jobs_.push_back(std::move(j));
    if (!working_) start = working_ = true;
  }
  // The worker that ran dry has returned or is about to; one worker at a time keeps the saves in order (two
  // commits both write the placement file, and the later one must land last).
  if (start) worker_ = engine::background_task([this] { work(); });
}

void save_queue::work() {
  // Encoding a picture takes longer than a frame: on a device with one core it runs while the frame loop waits
  // for the display, never in a share of a frame. A wait for the saves (finish) lets it run at once.
  engine::background_lower_priority();
  for (;;) {
    std::shared_ptr<const job> j;
    {
      std::lock_guard lock(mutex_);
      if (jobs_.empty()) {
        working_ = false;
        return;
      }
      j = jobs_.front();
    }
    const bool saved = run(*j);
    std::lock_guard lock(mutex_);
    jobs_.pop_front();
    for (const save_file& f : j->files) {
      auto it = files_.find(f.rel);
      // A later save of the same file keeps its own content waiting.
      if (it == files_.end() || it->second.first != j->id) continue;
      if (saved && f.picture && f.keep)
        written_[f.rel] = f.picture;
      else
        written_.erase(f.rel);
      files_.erase(it);
    }
  }
}

bool save_queue::run(const job& j) {
  std::vector<std::pair<std::string, std::string>> bytes;
  bytes.reserve(j.files.size());
  for (const save_file& f : j.files) {
    if (!f.picture) {
      bytes.emplace_back(f.rel, f.text);
      continue;
    }
    std::string png;
    if (!engine::gfx::png_encode(*f.picture, png, 1, f.rel.c_str(), engine::background_checkpoint)) {
      engine::log_warn(engine::str(j.what, " is not saved: no picture to save as ", f.rel, "; the earlier files stay"));
      if (!j.made_folder.empty()) store_.remove(j.made_folder);
      return false;
    }
    bytes.emplace_back(f.rel, std::move(png));
    // Where tasks share the one thread, each picture gets a frame of its own.
    engine::background_pause(std::chrono::milliseconds(0));
  }
  if (!store_.write_files_together(bytes)) {
    if (!j.made_folder.empty()) store_.remove(j.made_folder);
    engine::log_warn(engine::str(j.what, " is not saved (see above); its earlier files stay"));
    return false;
  }
  return true;
}

std::shared_ptr<const engine::gfx::pixmap> save_queue::saved_picture(const std::string& rel) const {
  std::lock_guard lock(mutex_);
  if (auto it = files_.find(rel); it != files_.end()) return it->second.second.picture;
  auto it = written_.find(rel);
  return it == written_.end() ? nullptr : it->second;
}

void save_queue::forget_written() {
  std::lock_guard lock(mutex_);
  written_.clear();
}

std::optional<std::string> save_queue::pending_text(const std::string& rel) const {
  std::lock_guard lock(mutex_);
  auto it = files_.find(rel);
  if (it == files_.end() || it->second.second.picture) return std::nullopt;
  return it->second.second.text;
}

bool save_queue::pending(const std::string& rel) const {
  std::lock_guard lock(mutex_);
  return files_.count(rel) != 0;
}

size_t save_queue::waiting() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void save_queue::finish() { worker_.join(); }

save_queue* saves_of(engine::world& w) {
  game_globals& g = G(w);
  if (!g.saves && w.ctx().store) g.saves = std::make_shared<save_queue>(*w.ctx().store);
  return g.saves.get();
}

sprite_ref load_saved_sprite(engine::world& w, const std::string& rel, const std::string& name) {
  const save_queue* q = saves_of(w);
  auto waiting = q ? q->saved_picture(rel) : nullptr;
  engine::gfx::renderer* gfx = w.ctx().gfx;
  if (!waiting || !gfx) return loadSprite(w, rel, name);
  if (sprite_ref hit = cached_sprite(w, name); !hit.none()) return hit;
  const int id = gfx->image_create({*waiting}, waiting->w / 2.0f, waiting->h / 2.0f);
  if (id < 0) return loadSprite(w, rel, name);
  const sprite_ref s{id, -1};
  G(w).sprite_cache[name] = s;
  queue_release(w, s);
  return s;
}

bool saved_file_exists(engine::world& w, const std::string& rel) {
  engine::storage* store = w.ctx().store;
  if (!store) return false;
  if (const save_queue* q = saves_of(w); q && q->pending(rel)) return true;
  auto p = store->data_path(rel);
  std::error_code ec;
  return p && std::filesystem::is_regular_file(*p, ec);
}

}  // namespace game
