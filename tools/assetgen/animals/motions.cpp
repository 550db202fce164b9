// Motion pieces and the recipe of each animation name. Bones are addressed by role: main (the whole animal),
// body, head, ear_l/ear_r, arm_l/arm_r (wings, flippers), leg_fl/leg_fr/leg_bl/leg_br, tail, trunk; a piece that
// names a bone the animal lacks moves nothing.
#include "animals/motions.hpp"

#include <cmath>
#include <cstdint>

namespace assetgen::animals {
namespace {

// Builds animations as lists of small closures, where each closure adds its own offsets for named
// bones at a time t in seconds. make_animation hashes the animal's name into a size factor and a
// yes/no variation, maps alias names to a role, then stores that role's duration and pieces.
// animation_def::at later runs the stored pieces on one fresh pose_delta. Because pieces add and
// never assign, they can overlap in time, and their order carries no meaning. The closures copy
// their numbers, so they stay valid after the function that made them returns.
constexpr double PI = 3.14159265358979323846;
using piece = std::function<void(double, pose_delta&)>;

// 0 outside [t0, t1], rises and falls smoothly inside; u is the position within the window.
double window(double t, double t0, double t1, double* u) {
  // The edges count as outside, so a piece is exactly zero at t0 and t1. This also means an empty
  // window (t0 == t1) never reaches the division below.
  if (t <= t0 || t >= t1) {
    *u = t <= t0 ? 0 : 1;
    return 0;
  }
  *u = (t - t0) / (t1 - t0);
  const double s = std::sin(PI * *u);
  // The power below 1 steepens the rise and widens the top: at u = 0.1 the plain sine gives 0.31,
  // this gives about 0.49.
  return std::pow(s, 0.6);
}

piece hop(double t0, double t1, int n, double height) {
  return [=](double t, pose_delta& d) {
    double u;
    // The window serves only as a gate here; its strength is not used, so each hop reaches full
    // height. With hop(0, 1.8, 3, h) the peaks fall at 0.3, 0.9 and 1.5 s.
    if (window(t, t0, t1, &u) == 0) return;
    const double s = std::abs(std::sin(PI * n * u));
    d["main"].ty += height * s;
    // Squash and stretch: at the peak (s = 1) the body scales to 0.96 wide and 1.08 high, at a
    // landing between hops (s = 0) to 1.04 wide and 0.95 high.
    d["body"].sy += 0.08 * s - 0.05 * (1 - s);
    d["body"].sx -= 0.04 * s - 0.04 * (1 - s);
    d["ear_l"].rot += 14 * s;
    d["ear_r"].rot -= 14 * s;
    d["arm_l"].rot += 30 * s;
    d["arm_r"].rot -= 30 * s;
  };
}

piece wiggle(double t0, double t1, int n, double amp) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    const double s = std::sin(2 * PI * n * u) * e;
    d["body"].rot += amp * s;
    // The head turns against the body, a little further than the body turns.
    d["head"].rot -= amp * 1.2 * s;
    d["main"].tx += amp * 1.5 * s;
  };
}

piece flap(double t0, double t1, int n, double amp) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    const double s = std::sin(2 * PI * n * u) * e;
    d["ear_l"].rot += amp * s;
    d["ear_r"].rot -= amp * s;
    d["arm_l"].rot += amp * 1.6 * s;
    d["arm_r"].rot -= amp * 1.6 * s;
    d["trunk"].rot += amp * 0.8 * s;
  };
}

piece wag(double t0, double t1, int n, double amp) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    d["tail"].rot += amp * std::sin(2 * PI * n * u) * e;
  };
}

piece spin(double t0, double t1) {
  return [=](double t, pose_delta& d) {
    // There is no window here, because the turn must hold once done: after t1, u stays at 1 and
    // main stays at 360 degrees, which looks like the setup pose. Pieces that follow, such as
    // shake, add to that angle.
    if (t <= t0) return;
    const double u = std::min(1.0, (t - t0) / (t1 - t0));
    // Smoothstep starts and stops with zero speed; u = 0.5 gives 0.5, so half the time is half a
    // turn.
    d["main"].rot += 360 * (u * u * (3 - 2 * u));
  };
}

piece bow(double t0, double t1, double amp) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    d["body"].rot += amp * e;
    d["head"].rot += amp * 0.7 * e;
    d["main"].ty -= amp * 0.6 * e;
    d["tail"].rot -= amp * 1.5 * e;
    d["ear_l"].rot += amp * 0.8 * e;
    d["ear_r"].rot += amp * 0.8 * e;
  };
}

piece nod(double t0, double t1, int n, double amp) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    d["head"].rot += amp * std::sin(2 * PI * n * u) * e;
    // The absolute value lifts the head on both halves of the swing, so it rises twice per nod
    // cycle and never dips.
    d["head"].ty += amp * 0.4 * std::abs(std::sin(2 * PI * n * u)) * e;
  };
}

piece kick(double t0, double t1, int n) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    const double s = std::sin(2 * PI * n * u) * e;
    // The two max calls split one sine between the legs: leg_fl moves on its positive half, leg_bl
    // on its negative half, never both together.
    d["leg_fl"].rot -= 30 * std::max(0.0, s);
    d["leg_bl"].rot += 30 * std::max(0.0, -s);
    d["arm_l"].rot += 35 * s;
    d["main"].tx += 6 * s;
  };
}

piece shake(double t0, double t1, int n, double amp) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    const double s = std::sin(2 * PI * n * u) * e;
    d["main"].tx += amp * s;
    d["main"].rot += amp * 0.3 * s;
    d["head"].rot += amp * 0.6 * s;
  };
}

piece stretch(double t0, double t1) {
  return [=](double t, pose_delta& d) {
    double u;
    const double e = window(t, t0, t1, &u);
    d["body"].sx += 0.14 * e;
    d["body"].sy -= 0.06 * e;
    d["head"].rot -= 10 * e;
    d["main"].ty += 10 * e;
  };
}

// A loop: every term is periodic over the whole animation, so the last frame meets the first.
piece walk(double dur, int n) {
  return [=](double t, pose_delta& d) {
    // The loop closes only if n is whole and dur equals the duration given to set() in the recipe.
    const double ph = 2 * PI * n * t / dur;
    // Diagonal legs swing together and the other pair swings opposite.
    d["leg_fl"].rot += 22 * std::sin(ph);
    d["leg_br"].rot += 22 * std::sin(ph);
    d["leg_fr"].rot -= 22 * std::sin(ph);
    d["leg_bl"].rot -= 22 * std::sin(ph);
    d["arm_l"].rot += 15 * std::sin(ph);
    d["arm_r"].rot += 15 * std::sin(ph);
    d["main"].ty += 10 * std::abs(std::sin(ph));
    d["main"].rot += 2 * std::sin(ph);
    d["head"].rot += 4 * std::sin(ph * 2);
    d["tail"].rot += 12 * std::sin(ph);
  };
}

piece idle(double dur) {
  return [=](double t, pose_delta& d) {
    const double ph = 2 * PI * t / dur;
    // Using 1 - cos keeps the breath between 0 and 0.025, starting at zero, so the body swells and
    // returns but never shrinks below its setup height.
    d["body"].sy += 0.025 * (1 - std::cos(ph)) / 2;
    d["head"].rot += 3 * std::sin(ph);
    d["tail"].rot += 10 * std::sin(ph);
    d["ear_l"].rot += 5 * std::sin(ph * 2);
    d["ear_r"].rot -= 5 * std::sin(ph * 2);
    d["arm_l"].rot += 6 * std::sin(ph);
    d["arm_r"].rot -= 6 * std::sin(ph);
    d["trunk"].rot += 8 * std::sin(ph);
  };
}

// 32-bit FNV-1a, relying on unsigned wraparound. It is written out because std::hash may differ
// between libraries; changing it would change how the animals move.
std::uint32_t seed_of(const std::string& s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

}  // namespace

pose_delta animation_def::at(double t) const {
  // Starts empty on each call, so frames can be sampled in any order. Pieces create entries for
  // bones the animal may lack.
  pose_delta d;
  for (const auto& p : parts) p(t, d);
  return d;
}

animation_def make_animation(const std::string& animal, const std::string& name) {
  const std::uint32_t h = seed_of(animal);
  const double k = 0.85 + (h % 31) / 100.0;  // 0.85 .. 1.15: each animal moves a little its own way
  // Takes a different bit of the hash than the low ones, to decide on the extra tail wag at the
  // end.
  const bool alt = (h >> 8) % 2 == 1;
  animation_def a;
  a.name = name;
  auto set = [&](double dur, std::vector<piece> parts) {
    a.duration = dur;
    a.parts = std::move(parts);
  };
  // The hippo's names share the recipes of the other animals' roles.
  std::string role = name;
  static const std::map<std::string, std::string> hippo = {
      {"idle", "final_idle"},          {"attention_canvas", "final_action_1"}, {"button_2", "final_action_2"},
      {"button_3", "final_action_3"},  {"tap_canvas", "tap"},                 {"action_1", "progress_1"},
      {"action_2", "progress_2"},      {"action_3", "progress_3"},            {"action_4", "progress_4"},
      {"action_5", "progress_5"},      {"action_6", "progress_6"},            {"attention_menu_1", "progress_7"},
      {"progess_1", "progress_1"}};
  // The lookup goes by animation name alone, whatever the animal. Only the role changes; a.name
  // keeps the requested name.
  if (auto it = hippo.find(name); it != hippo.end()) role = it->second;

  // Lengths are in seconds and heights in picture pixels, so 70 * k is 59.5 to 80.5 pixels. A role
  // that matches no branch gets the plain one-second nod, without an error.
  if (role == "final_idle") {
    set(2.0, {idle(2.0)});
  } else if (role == "final_walk") {
    set(1.6, {walk(1.6, 2)});
  } else if (role == "final") {
    set(1.0, {idle(1.0)});
  } else if (role == "final_action_1") {  // the hopping dance
    set(3.0, {hop(0, 1.8, 3, 70 * k), flap(0, 3.0, 6, 22), wag(0, 3.0, 8, 28), wiggle(1.8, 3.0, 2, 9 * k)});
  } else if (role == "final_action_2") {  // the spin
    set(3.2, {wiggle(0, 1.2, 2, 10 * k), spin(1.2, 2.4), hop(1.2, 2.4, 1, 90 * k), shake(2.4, 3.2, 3, 10),
              flap(1.0, 3.2, 5, 18)});
  } else if (role == "final_action_3") {  // the bow
    set(3.0, {bow(0, 1.3, 18 * k), nod(1.3, 2.1, 2, 12), kick(1.5, 3.0, 2), wag(0.5, 3.0, 6, 25)});
  } else if (role == "progress_1") {
    set(1.2, {nod(0, 1.2, 2, 12 * k), flap(0, 1.2, 3, 22)});
  } else if (role == "progress_2") {
    set(1.0, {hop(0, 1.0, 1, 70 * k), wag(0, 1.0, 4, 28)});
  } else if (role == "progress_3") {
    set(1.2, {wiggle(0, 1.2, 2, 10 * k), flap(0, 1.2, 2, 18)});
  } else if (role == "progress_4") {
    set(1.2, {spin(0, 1.2), hop(0, 1.2, 1, 60 * k)});
  } else if (role == "progress_5") {
    set(1.0, {shake(0, 1.0, 4, 12 * k), nod(0, 1.0, 1, 10)});
  } else if (role == "progress_6") {
    set(1.2, {stretch(0, 1.2), hop(0.2, 1.2, 1, 40 * k), wag(0, 1.2, 3, 25)});
  } else if (role == "progress_7") {
    set(1.4, {bow(0, 1.4, 18 * k), flap(0, 1.4, 2, 15)});
  } else if (role == "progress_8") {
    set(1.4, {hop(0, 1.4, 2, 50 * k), wag(0, 1.4, 5, 30)});
  } else if (role == "fun_1") {
    set(1.6, {spin(0, 1.0), flap(0, 1.6, 4, 22), hop(1.0, 1.6, 1, 50 * k)});
  } else if (role == "fun_2") {
    set(1.6, {wiggle(0, 1.6, 3, 9 * k), wag(0, 1.6, 6, 30), hop(0.4, 1.2, 2, 40)});
  } else if (role == "final_fun") {
    set(2.0, {hop(0, 1.0, 2, 60 * k), spin(1.0, 2.0), flap(0, 2.0, 4, 20)});
  } else if (role == "tap") {
    set(0.6, {hop(0, 0.6, 1, 30 * k)});
  } else {
    set(1.0, {nod(0, 1.0, 1, 10)});
  }
  // Tests the role, so an alias like action_1 gets the wag too. It needs the duration set above,
  // and it adds to a wag the recipe already has.
  if (alt && role.rfind("progress", 0) == 0) a.parts.push_back(wag(0, a.duration, 3, 20));
  return a;
}

}  // namespace assetgen::animals
