#include "game/shell/analytics.hpp"

#include <cmath>

#include "game/globals.hpp"
#include "game/shell/stores.hpp"

namespace game {

void send_event(engine::world& w, const std::string& name, const std::vector<std::string>& values) {
  const game_globals& g = G(w);
  if (!g.event_sink) return;
  // At most four values travel with an event.
  std::vector<std::string> v(values.begin(), values.begin() + static_cast<long>(std::min<size_t>(values.size(), 4)));
  g.event_sink(name, v);
}

void obj_event_manager::on_create() {
  persistent = true;
  time = sec_counter = room_counter = 0;
  timer[0] = w().seconds_to_frames(10);
  send_event(w(), "session_numb", {std::to_string(G(*this).run_count)});
  send_event(w(), "new_session");
}

void obj_event_manager::on_timer(int n) {
  if (n != 0) return;
  send_event(w(), "session");
  send_event(w(), "10_counter", {w().room()});
  time += 10;
  timer[0] = w().seconds_to_frames(10);
}

// The boot scene is never reported: on the desktop build the boot creates this entity while the boot scene is
// still being built, so its start would otherwise reach it too.
void obj_event_manager::on_scene_start() {
  game_globals& g = G(*this);
  const std::string& room = w().room();
  if (room == "rm_start") return;
  if (!engine::kv_bool(g.visiting, room, false)) {
    send_event(w(), "Discovered", {room});
    g.visiting[room] = true;
    save_store(w(), VISITING_FILE);
  }
  sec_counter = 0;
  ++room_counter;
  send_event(w(), "funnel", {room, "enter", std::to_string(std::lround(time / 60.0))});
}

void obj_event_manager::on_scene_end() {
  const game_globals& g = G(*this);
  const std::string& room = w().room();
  if (room == "rm_start") return;
  send_event(w(), "funnel", {room, "end", std::to_string(std::lround(time / 60.0))});
  // Seconds in the scene, rounded, then in tens of seconds rounded up.
  const double seconds = std::round(sec_counter / w().fps());
  const long tens = static_cast<long>(std::ceil(seconds / 10.0));
  send_event(w(), "user_flow",
             {std::to_string(g.run_count), std::to_string(room_counter), room, std::to_string(tens)});
}

}  // namespace game
