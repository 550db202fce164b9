// The services host: the run-long entity behind the text lists and the shared text images, the remote
// configuration with its reports, the update prompt over "upd.map", the rating offer at every third start, the
// menu music, `room_pre`, and the desktop Tab key that cycles through the dialog kinds.
// Not here: the dialogs themselves (src/game/dialogs), the texts and their rendering (src/game/locale), the
// platform calls' own working (engine/services/host.hpp). It draws nothing.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/background.hpp"
#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"

namespace game {

// Indices of the shared text images (`spr_text`) that exist; every other index holds -1.
inline constexpr int SPR_TEXT_COUNT = 21;
// The defaults of the remote variables, in the one text the remote configuration takes.
inline constexpr const char* REMOTE_DEFAULTS = "inter_kitchen;0;inter_gym;0;inter_attic;0";
// A remote text that is not JSON is reported with this prefix before its raw value.
inline constexpr const char* JSON_ERROR_PREFIX = "error_json_parsing__";
// How long a failed fetch waits for a later success before the defaults are reported.
inline constexpr double FETCH_DEFAULT_SECONDS = 100;
// The flexible update prompt: not again for this many days after a close, and not after this many closes.
inline constexpr double FLEX_PAUSE_DAYS = 2;
inline constexpr int FLEX_MAX_CLOSES = 2;

class services_host : public engine::entity {
 public:
  std::vector<std::string> loc_key, loc_val;
  bool first_start = true;
  bool fetch = false;
  bool fetch_def = false;
  long fetch_def_time = 0;  // frames; set to 100 seconds at creation
  std::vector<std::string> remote_var_name{"inter_kitchen", "inter_gym", "inter_attic"};
  std::vector<std::string> remote_var_type{"double", "double", "double"};
  std::vector<std::string> arr{"no_inet", "exit", "rate_us", "start_lang"};
  int arr_cnt = 0;
  // Values of "string" remote variables by name (the numbers live in their globals).
  std::map<std::string, std::string> remote_text;

  void on_create() override;
  void on_destroy() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_scene_start() override;
  void on_scene_end() override;
  void on_key_press(const std::string& key) override;
  void on_service(const engine::service_record& r) override;
  void on_draw() override {}

  // Deletes every shared text image and makes them all again from loc_val. The texts are laid out and drawn
  // beside the frame loop (a text renderer of the task's own); their images are put in `spr_text` a few frames
  // later, or at once when one is asked for (text_image), so nobody ever sees one missing.
  void make_text_images();
  void delete_text_images();
  // The shared text image `index` (-1 where the table has none), waiting for the texts still being drawn.
  int text_image(int index);
  // Reads every remote variable into its global; reports them when `fetch` is true.
  void read_remote_vars();
  void firebase_answers_default();

 private:
  // The present value of remote variable i as text (numbers in their shortest form), or nothing.
  std::optional<std::string> read_remote_var(size_t i);
  void store_remote_var(size_t i, const std::string& value);
  void update_prompt();
  void update_answer(const std::string& event);
  void rating_offer();
  void scene_music();
  // Puts the drawn texts in `spr_text` once their task is done; with `wait`, waits for it.
  void take_text_images(bool wait);
  void start_text_task();

  struct text_job;
  std::shared_ptr<text_job> texts_;
  engine::background_task text_task_;
};

// A shared text image by its index: the services host's (waiting for texts still being drawn), or `spr_text`'s
// entry when there is no host; -1 where there is none.
int shared_text_image(const engine::world& w, int index);

// The text of `key` in the current language from the services host's lists (English texts when the host
// does not exist yet, so a caller before the boot's shell entities still gets a readable text).
std::string loc_text(const engine::world& w, const std::string& key);

// A remote number as the reports write it: "0", "1.5", "-3".
std::string number_text(double v);

}  // namespace game
