// The game's named globals, in one struct owned by the world (world.game<game_globals>()), so a test can run a
// fresh game in the same process. Each block names the subsystem that owns its fields; add a field to the block
// of the subsystem that owns it, spelled as the game's design names it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/world.hpp"
#include "engine/storage/store.hpp"
#include "game/canvas/animal_tables.hpp"

namespace engine {
class rig;
class rig_host;
namespace gfx {
class bitmap_font;
}
}  // namespace engine

namespace game {

class sound_manager_record;  // src/game/audio/sound_manager.hpp
class save_queue;            // src/game/shell/save_queue.hpp
class picture_decoder;       // src/game/shell/picture_decoder.hpp
class buffer_ahead;          // src/game/shell/buffer_ahead.hpp

// An image handle of the game: a renderer image, or a loaded rig of the image cache's rig registry.
// Handles are unique for the whole run; a released one never comes back.
struct sprite_ref {
  int image = -1;
  int rig = -1;
  bool none() const { return image < 0 && rig < 0; }
  bool operator==(const sprite_ref&) const = default;
};

struct game_globals {
  // --- boot --------------------------------------------------------------------------------------------------
  bool remote_init = false;
  std::string room_next_;                   // "" = none
  std::string room_after_inter = "rm_menu";
  bool update_lang = false;
  std::deque<sprite_ref> load_res;          // release queue of the image cache
  std::string project_directory;

  // --- image cache ---------------------------------------------------------------------------------------------
  std::map<std::string, sprite_ref> sprite_cache;  // cache name -> image
  std::map<int, std::shared_ptr<engine::rig>> rigs;  // loaded rigs by handle
  int next_rig_handle = 1;
  std::map<std::string, bool> reported_missing;  // paths whose load error was shown
  // (image id, kind) -> a picture made from it on first use (derived_sprite), -1 when it has none of that kind
  std::map<std::pair<int, int>, int> derived_images;
  sprite_ref spr_gear, spr_sprite_kind_spine_mesh, skeleton_fake;  // built-ins, never released
  engine::rig_host* rig_host = nullptr;  // how rigs reach the renderer (set by install)
  struct sprite_index_entry {
    std::string file;
    float xorig = 0, yorig = 0;
    int frames = 1;
    float speed = 1;
  };
  std::map<std::string, sprite_index_entry> sprite_index;  // "misc/sprites.json"
  struct kept_picture_entry {
    std::string file, stamp;  // the file read, its size and time then
    int image = -1;
  };
  std::vector<kept_picture_entry> kept_pictures;  // kept_picture(); let go at every release
  std::shared_ptr<picture_decoder> prefetch;      // the next scene's pictures, decoded beside the frame loop
  std::shared_ptr<buffer_ahead> screen_buffer;    // memory of the screen's size for the next scene (prefetch.hpp)
  // The pictures each scene loaded, by visit (prefetch.hpp).
  struct scene_pictures_entry {
    std::set<std::string> now, last;  // this visit's, the last visit's (absolute paths)
    std::set<std::string> own;        // loaded on each of the last two visits: decoded ahead for the next
  };
  std::map<std::string, scene_pictures_entry> scene_pictures;
  bool sprite_index_loaded = false;

  // --- facts of the platform (set by install) ------------------------------------------------------------------
  std::string os_type = "android";  // "android", "ios" or "desktop"
  std::string system_language = "en";

  // --- stores and settings --------------------------------------------------------------------------------------
  engine::kv_map setting;   // "setting.json"
  engine::kv_map metrica;   // "metrica.json"
  engine::kv_map updMap;    // "upd.map"
  engine::kv_map visiting;  // "visiting.json"
  // Stores whose file was there but could not be read: this run keeps them in memory and never writes over them.
  std::vector<std::string> stores_left_alone;
  bool music = true;
  bool sound = true;
  std::string current_mod = "XX";           // language code, "XX" while none was chosen
  int run_count = 0;
  bool auto_lang = false;
  // Builds the catalogue's menu table while the settings load (the animal catalogue installs it).
  std::function<void(engine::world&)> build_menu_table;

  // --- analytics -----------------------------------------------------------------------------------------------
  // Where send_event delivers: the analytics service by default (install), a recorder in tests.
  std::function<void(const std::string& name, const std::vector<std::string>& values)> event_sink;

  // --- platform hooks (set by install; tests may replace them) ------------------------------------------------
  std::function<void(const std::string&)> CrashReport_log;    // the crash reporter's log
  std::function<void(const std::string&)> on_screen_message;  // the non-blocking message, shown on desktop
  // The folder the grown-up scene saves the child's pictures into; unset: the user's pictures folder.
  std::function<std::string()> pictures_folder;
  // Where there is no such folder (the browser), a picture is offered as a download; unset: the system's offer.
  std::function<bool(const std::string& file_name, std::string_view png)> offer_download;

  // --- view ------------------------------------------------------------------------------------------------------
  double ref_width = 1024, ref_height = 575;
  double max_width = 1440, max_height = 800;
  double game_width = 1024, game_height = 575;
  double view_x = 0, view_y = 0;
  double display_w = 1024, display_h = 575;

  // --- scene flow ------------------------------------------------------------------------------------------------
  std::string room_pre;  // "" = none

  // --- menu and colouring ---------------------------------------------------------------------------------------
  std::string coloring_animal;
  std::string source_from_coloring_frame = "repaint";
  double scroll_width = -1;  // width slider position kept across stages; < 0 until first set
  // The child's saves on their way to disk (saves_of makes it); its end waits for every one of them.
  std::shared_ptr<save_queue> saves;

  // --- animal menu and catalogue (src/game/menu, src/game/canvas/catalogue*) ---------------------------------
  std::vector<menu_table_entry> all_coloring_animal;  // built while the settings load (build_menu_table)

  // --- audio (src/game/audio) ----------------------------------------------------------------------------------
  // The sound manager, built by obj_music_new at boot; null before, and a play before it is silent.
  std::shared_ptr<sound_manager_record> sound_manager;
  // snd()'s queue of playback handles for ss_stop; absent until the first ss_add creates it.
  std::optional<std::deque<int>> sound_session;

  // --- services host -------------------------------------------------------------------------------------------
  std::vector<int> spr_text;  // shared text images by index, -1 where none
  double inter_kitchen = 0, inter_gym = 0, inter_attic = 0;

  // --- parental gate (src/game/parental) ------------------------------------------------------------------
  std::shared_ptr<engine::gfx::bitmap_font> fnt_default;  // made when the first gate opens

  // --- age gate (src/game/age_gate) ------------------------------------------------------------------------------
  // 0 no age gate asked for, 1 asked for and shown at the next menu start, 2 shown in this run.
  int show_age_window = 0;
  // The years' bitmap font, made on first use and kept for the run.
  std::shared_ptr<engine::gfx::bitmap_font> fnt_age;
};

inline game_globals& G(const engine::world& w) { return w.game<game_globals>(); }
inline game_globals& G(const engine::entity& e) { return e.w().game<game_globals>(); }

}  // namespace game
