#include "game/parental/save_pictures.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/user_folders.hpp"
#include "engine/storage/storage.hpp"
#include "game/canvas/saved_parts.hpp"
#include "game/globals.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"
#include "game/shell/image_cache.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace gfx = engine::gfx;

constexpr int MARGIN = 48;  // white around the animal, pixels
// The measuring pass draws at the menu scale times this, into a square of MEASURE_SIDE.
constexpr double MEASURE_FACTOR = 4;
constexpr int MEASURE_SIDE = 1536;
// A picture taller than this is not made (an animal that would be a thin pole).
constexpr int MAX_PICTURE_HEIGHT = 4096;
// Names tried per animal and day before giving up.
constexpr int MAX_ATTEMPTS = 999;

const menu_table_entry* table_entry(engine::world& w, const std::string& animal) {
  game_globals& g = G(w);
  if (g.all_coloring_animal.empty() && g.build_menu_table) g.build_menu_table(w);
  for (const auto& e : g.all_coloring_animal)
    if (e.name == animal) return &e;
  return nullptr;
}

// Draws the dressed rig into a new w x h target at placement `at`; the target's pixels, or empty.
gfx::pixmap draw_rig(engine::world& w, const engine::rig& rig, int width, int height, const engine::rig_placement& at) {
  gfx::renderer* r = w.ctx().gfx;
  if (!r || !w.ctx().rigs) return {};
  const int target = r->target_create(width, height);
  if (target < 0) return {};
  gfx::pixmap out;
  if (r->push_target(target)) {
    r->clear(gfx::BLACK, 0);
    rig.draw_frame(*w.ctx().rigs, "final_idle", 0, w.fps(), at, 0xFFFFFF, 1);
    r->pop_target();
    if (const gfx::pixmap* px = r->target_pixels(target)) out = *px;
  }
  r->target_free(target);
  return out;
}

struct ink {
  int left = 0, top = 0, right = -1, bottom = -1;
  bool empty() const { return right < left || bottom < top; }
};

ink find_ink(const gfx::pixmap& p) {
  ink b{p.w, p.h, -1, -1};
  for (int y = 0; y < p.h; ++y) {
    const uint8_t* row = p.row(y);
    for (int x = 0; x < p.w; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

void flatten_on_white(gfx::pixmap& p) {
  for (size_t i = 0; i + 3 < p.px.size(); i += 4) {
    const unsigned a = p.px[i + 3];
    for (size_t c = 0; c < 3; ++c) p.px[i + c] = static_cast<uint8_t>((p.px[i + c] * a + 255 * (255 - a) + 127) / 255);
    p.px[i + 3] = 255;
  }
}

bool write_all(int fd, const std::vector<char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return fsync(fd) == 0;
}

std::vector<char> read_file(const std::string& path) {
  std::vector<char> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buf[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// Puts the finished file `tmp` under a free name in the folder: a hard link where the file system has them
// (all or nothing, and it fails on any name that exists, links included), else an exclusive copy.
std::string place_file(int dir, const std::string& tmp, const std::string& animal, double when) {
  std::vector<char> bytes;
  bool copy = false;
  for (int attempt = 1; attempt <= MAX_ATTEMPTS; ++attempt) {
    const std::string name = picture_file_name(animal, when, attempt);
    if (!copy) {
      if (linkat(AT_FDCWD, tmp.c_str(), dir, name.c_str(), 0) == 0) return name;
      if (errno == EEXIST) continue;
      // No hard links here (a memory card, some network folders): copy into an exclusively created file.
      copy = true;
      bytes = read_file(tmp);
      if (bytes.empty()) return "";
    }
    const int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      engine::log_warn(engine::str("save pictures: cannot create ", name, " (", std::strerror(errno), ")"));
      return "";
    }
    const bool ok = write_all(fd, bytes);
    if (close(fd) != 0 || !ok) {
      unlinkat(dir, name.c_str(), 0);
      engine::log_warn(engine::str("save pictures: writing ", name, " failed"));
      return "";
    }
    return name;
  }
  engine::log_warn(engine::str("save pictures: no free name left for ", animal));
  return "";
}

// Without a pictures folder of the user's (the browser has none) each picture is handed over as a download,
// under the name it would have had in the folder.
saved_pictures offer_pictures(engine::world& w, const std::vector<std::string>& animals, saved_pictures r) {
  const game_globals& g = G(w);
  if (!g.offer_download && !engine::services::can_offer_downloads()) return r;
  r.downloads = true;
  for (const std::string& animal : animals) {
    const gfx::pixmap img = render_finished_picture(w, animal);
    if (img.empty()) continue;
    const auto png = gfx::png_encode(img);
    if (!png) continue;
    const std::string name = picture_file_name(animal, w.now(), 1);
    const bool offered =
        g.offer_download ? g.offer_download(name, *png) : engine::services::offer_download(name, *png, "image/png");
    if (offered) r.files.push_back(name);
  }
  return r;
}

}  // namespace

std::string pictures_target_folder(engine::world& w) {
  const game_globals& g = G(w);
  const std::string base = g.pictures_folder ? g.pictures_folder() : engine::services::user_pictures_folder();
  if (base.empty()) return "";
  return (fs::path(base) / PICTURES_SUBFOLDER).string();
}

std::vector<std::string> painted_animals(engine::world& w) {
  std::vector<std::string> out;
  engine::storage* store = w.ctx().store;
  if (!store) return out;
  game_globals& g = G(w);
  if (g.all_coloring_animal.empty() && g.build_menu_table) g.build_menu_table(w);
  for (const auto& e : g.all_coloring_animal) {
    // The menu's own test: the animal has a folder of saved parts.
    const auto dir = store->data_path(saved_parts_folder(e.name));
    std::error_code ec;
    if (dir && fs::is_directory(*dir, ec)) out.push_back(e.name);
  }
  return out;
}

gfx::pixmap render_finished_picture(engine::world& w, const std::string& animal) {
  const menu_table_entry* e = table_entry(w, animal);
  const double xs = e && e->xscale != 0 ? e->xscale : 1, ys = e && e->yscale != 0 ? e->yscale : 1;
  // A preview of our own, dressed like the menu's, ended before the frame is drawn.
  auto p = w.instance_create<obj_quennet_preview_animal>(0, 0);
  if (!p) return {};
  p->visible = false;
  p->mt_enable = false;
  p->anim_name = animal;
  p->set_custom_anim(animal);
  gfx::pixmap out;
  if (const engine::rig* rig = p->image.rig.get()) {
    const double c = MEASURE_SIDE / 2.0;
    const gfx::pixmap probe = draw_rig(w, *rig, MEASURE_SIDE, MEASURE_SIDE,
                                       {c, c, xs * MEASURE_FACTOR, ys * MEASURE_FACTOR, 0});
    const ink b = find_ink(probe);
    if (!b.empty()) {
      const double k = (SAVED_PICTURE_WIDTH - 2.0 * MARGIN) / (b.right - b.left + 1);
      const int height = static_cast<int>(std::ceil((b.bottom - b.top + 1) * k)) + 2 * MARGIN;
      if (height <= MAX_PICTURE_HEIGHT) {
        const engine::rig_placement at{MARGIN + (c - b.left) * k, MARGIN + (c - b.top) * k,
                                       xs * MEASURE_FACTOR * k, ys * MEASURE_FACTOR * k, 0};
        out = draw_rig(w, *rig, SAVED_PICTURE_WIDTH, height, at);
        flatten_on_white(out);
      }
    }
  }
  p->release_dressing();
  // The rig's copy goes now rather than with the entity at the frame's end, and the page it drew from with it.
  p->image.clear();
  p->instance_destroy();
  release_unused_rig_pages(w);
  return out;
}

std::string picture_file_name(const std::string& animal, double epoch_seconds, int attempt) {
  const std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  char date[40];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::string name = animal + "-" + date;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".png";
}

std::string write_new_png(const std::string& folder, const std::string& animal, double epoch_seconds,
                          const gfx::pixmap& img) {
  if (img.empty()) return "";
  const int dir = open(folder.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (dir < 0) return "";
  // The PNG is finished in a folder only we can enter, then put in place under a free name.
  std::string tmp_dir = folder + "/.saving-XXXXXX";
  std::string name;
  if (mkdtemp(tmp_dir.data())) {
    const std::string tmp = tmp_dir + "/picture.png";
    if (gfx::png_save(tmp, img)) name = place_file(dir, tmp, animal, epoch_seconds);
    unlink(tmp.c_str());
    rmdir(tmp_dir.c_str());
  } else {
    engine::log_warn(engine::str("save pictures: cannot write in ", folder, " (", std::strerror(errno), ")"));
  }
  close(dir);
  return name;
}

saved_pictures save_pictures(engine::world& w, const std::string& folder) {
  saved_pictures r;
  r.folder = folder;
  const std::vector<std::string> animals = painted_animals(w);
  r.painted = static_cast<int>(animals.size());
  if (animals.empty()) return r;
  if (folder.empty()) return offer_pictures(w, animals, r);
  std::error_code ec;
  const fs::path path(folder);
  if (folder.empty() || (path.has_parent_path() && !fs::create_directories(path.parent_path(), ec) && ec)) {
    r.folder_ok = false;
    return r;
  }
  // Our own folder is made here and must be a real folder, not a link somewhere else.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) r.folder_ok = false;
  struct stat st{};
  if (!r.folder_ok || lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    engine::log_warn(engine::str("save pictures: ", folder, " is not a folder we can write in"));
    r.folder_ok = false;
    return r;
  }
  for (const std::string& animal : animals) {
    const gfx::pixmap img = render_finished_picture(w, animal);
    const std::string name = write_new_png(folder, animal, w.now(), img);
    if (!name.empty()) r.files.push_back(name);
  }
  return r;
}

std::string saved_pictures_message(const saved_pictures& r) {
  if (r.painted == 0) return "No painted animals to save yet";
  if (r.downloads) {
    if (r.files.empty()) return "Could not offer the pictures as downloads";
    const int n = static_cast<int>(r.files.size());
    std::string text = "Saved " + std::to_string(n);
    if (n < r.painted) text += " of " + std::to_string(r.painted);
    return text + (n == 1 && r.painted == 1 ? " picture" : " pictures") + " to your downloads";
  }
  if (r.folder.empty()) return "Could not find a pictures folder to save in";
  if (!r.folder_ok || r.files.empty()) return "Could not save the pictures in " + r.folder;
  const int n = static_cast<int>(r.files.size());
  std::string text = "Saved " + std::to_string(n);
  if (n < r.painted) text += " of " + std::to_string(r.painted);
  text += n == 1 && r.painted == 1 ? " picture to " : " pictures to ";
  return text + r.folder;
}

}  // namespace game
