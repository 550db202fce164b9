// Reading skeleton JSON defensively: the shared reader of the loader's files (rig_loader.cpp for the skeleton,
// rig_animation_loader.cpp for the animations). Not a public header: only the rig module includes it.
// Every member is read through the reader: a wrong type or a non-finite or absurd number is logged (with the
// file's name) and replaced by the format's default.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/rig/rig_data.hpp"
#include "engine/runtime/log.hpp"

namespace engine::rig_json {

using json = nlohmann::json;

// Larger magnitudes are not skeleton units or seconds but a broken file.
constexpr double MAX_NUMBER = 1e7;
// Guards against files that ask for millions of vertices or keys.
constexpr size_t MAX_ITEMS = 1 << 20;

class reader {
 public:
  explicit reader(std::string file) : file_(std::move(file)) {}

  void warn(const std::string& what) {
    // One bad export can repeat the same fault hundreds of times; the first few lines say enough.
    if (++warnings_ <= 30) log_warn(str("rig ", file_, ": ", what));
    if (warnings_ == 31) log_warn(str("rig ", file_, ": more faults not shown"));
  }
  void fail(const std::string& what) { log_error(str("rig ", file_, ": ", what)); }

  double num(const json& j, const char* key, double fallback, const std::string& where) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return fallback;
    if (!it->is_number()) {
      warn(str(where, ": ", key, " is not a number"));
      return fallback;
    }
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > MAX_NUMBER) {
      warn(str(where, ": ", key, " = ", v, " is out of range"));
      return fallback;
    }
    return v;
  }
  bool flag(const json& j, const char* key, bool fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
  }
  std::string text(const json& j, const char* key, const std::string& fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
  }
  // "RRGGBBAA" or "RRGGBB"; alpha 1 when absent.
  rig_color color(const json& j, const char* key, rig_color fallback, const std::string& where) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_string()) {
      warn(str(where, ": ", key, " is not a colour string"));
      return fallback;
    }
    return parse_color(it->get<std::string>(), fallback, where);
  }
  rig_color parse_color(const std::string& s, rig_color fallback, const std::string& where) {
    if ((s.size() != 8 && s.size() != 6) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      warn(str(where, ": bad colour \"", s, "\""));
      return fallback;
    }
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
  }

  const std::string& file() const { return file_; }

 private:
  std::string file_;
  int warnings_ = 0;
};

// A short description of a value for log lines; never dumps it (a hostile file may nest it very deeply).
inline std::string describe(const json& j) {
  if (j.is_string()) return "\"" + j.get<std::string>().substr(0, 64) + "\"";
  if (j.is_number()) return str(j.get<double>());
  return j.type_name();
}

inline const json* member(const json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

inline bool read_float_array(const json* j, std::vector<float>& out) {
  if (!j || !j->is_array() || j->size() > MAX_ITEMS) return false;
  out.clear();
  for (const json& x : *j) {
    const double f = x.is_number() ? x.get<double>() : NAN;
    if (!std::isfinite(f) || std::fabs(f) > MAX_NUMBER) return false;
    out.push_back(static_cast<float>(f));
  }
  return true;
}

// Every animation of the file into d.animations (bones, slots, constraints and skins must be read already).
void read_animations(reader& r, const json& root, rig_data& d);

}  // namespace engine::rig_json
