// Remote configuration: parse, fetch on a worker, apply on the frame loop.
#include "engine/services/remote_config.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/runtime/log.hpp"
#include "engine/runtime/real_text.hpp"
#include "engine/services/pack_source.hpp"

namespace engine::services {

namespace {

// strtod stops at the first character it cannot use, so a number counts only when that is the end
// of the text: "1.5" gives 1.5, "1.5x" gives nothing. Leading blanks pass, trailing ones do not;
// "inf" and "nan" parse but fail the finite test.
std::optional<double> number_of_text(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string text_of_number(double v) {
  return engine::text_of_real(v);
}

}  // namespace

std::optional<config_values> parse_remote_config(std::string_view text) {
  if (text.size() > MAX_CONFIG_BYTES) {
    log_warn(str("remote configuration: larger than ", MAX_CONFIG_BYTES, " bytes, ignored"));
    return std::nullopt;
  }
  // The false turns exceptions off: malformed text comes back as a discarded value, which the next
  // test catches.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log_warn("remote configuration: not a JSON object");
    return std::nullopt;
  }
  config_values out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& name = it.key();
    if (name.empty() || name.size() > MAX_CONFIG_NAME_CHARS) continue;
    // Only accepted names count towards the limit. The parsed object iterates in key order, so the
    // names dropped are the last alphabetically, not the last in the text.
    if (out.size() >= MAX_CONFIG_NAMES) {
      log_warn(str("remote configuration: more than ", MAX_CONFIG_NAMES, " names, the rest ignored"));
      break;
    }
    const auto& v = it.value();
    if (v.is_number()) {
      const double d = v.get<double>();
      if (std::isfinite(d)) out[name] = d;
    } else if (v.is_boolean()) {
      // Kept as text, so get_string() gives "true" while get_double() finds no number in it.
      out[name] = std::string(v.get<bool>() ? "true" : "false");
    } else if (v.is_string()) {
      if (v.get_ref<const std::string&>().size() <= MAX_CONFIG_TEXT_CHARS) out[name] = v.get<std::string>();
    }
    // Objects and arrays are not configuration values of ours; null means "no value".
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> parse_config_defaults(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a closing ';' yield one last empty part: "a;1;b;" splits into a, 1, b and "",
  // which gives b an empty default.
  while (start <= text.size()) {
    const size_t semi = text.find(';', start);
    const size_t end = semi == std::string_view::npos ? text.size() : semi;
    parts.emplace_back(text.substr(start, end - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i + 1 < parts.size() && out.size() < MAX_CONFIG_NAMES; i += 2) {
    // Skips the name together with its default, so the pairs after it stay aligned.
    if (parts[i].empty() || parts[i].size() > MAX_CONFIG_NAME_CHARS) continue;
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

remote_config::remote_config(service_queue& queue, std::string source, bool offline, long timeout_frames)
    : queue_(queue), source_(std::move(source)), offline_(offline), timeout_frames_(std::max(1L, timeout_frames)) {}

remote_config::~remote_config() {
  // The stop flag goes up before the join, so the destructor does not simply sit out the transfer.
  // There is no slot when init() was never called.
  if (slot_) slot_->stop.store(true);
  wait_idle();
}

void remote_config::wait_idle() {
  if (worker_.joinable()) worker_.join();
}

void remote_config::init(std::string_view defaults) {
  // Defaults overwrite whatever is held, so a later init() also replaces fetched values of the
  // same names; of a repeated name the last default wins.
  for (auto& [name, value] : parse_config_defaults(defaults)) values_[name] = value;
  if (started_) return;
  started_ = true;
  pending_ = true;
  frames_left_ = timeout_frames_;
  slot_ = std::make_shared<fetch_slot>();
  if (source_.empty() || offline_) {
    log_info(str("remote configuration: ", offline_ ? "offline" : "no source set", ", defaults stay"));
    return;  // nothing will arrive: step() reports the failure when the time is up
  }
  // The worker holds its own copies of the slot pointer and the address and never touches this
  // object, so values_ needs no lock.
  worker_ = background_task([slot = slot_, source = source_] {
    std::string text;
    const fetch_result f = fetch_text(source, text, MAX_CONFIG_BYTES, &slot->stop, 30);
    std::optional<config_values> values;
    if (f.ok()) {
      values = parse_remote_config(text);
    } else {
      log_info(str("remote configuration: fetch from ", source, " failed: ", f.detail));
    }
    // Values and done change under one lock, so step() cannot see one without the other. A failed
    // fetch sets done too, with no values, and is reported without waiting for the time limit.
    std::lock_guard lock(slot->mutex);
    slot->values = std::move(values);
    slot->done = true;
  });
}

void remote_config::step() {
  if (!pending_) return;
  std::optional<config_values> fetched;
  bool done = false;
  {
    std::lock_guard lock(slot_->mutex);
    done = slot_->done;
    if (done) fetched = std::move(slot_->values);
  }
  // A finished fetch skips the countdown. With 3 frames and no answer, two steps return here and
  // the third gives up; without a source done stays false, so the full time passes.
  if (!done && --frames_left_ > 0) return;
  pending_ = false;
  // Past the time limit the fetch is given up; whatever it brings later is thrown away.
  slot_->stop.store(true);
  if (fetched) {
    // Merges over the defaults: names missing from the answer keep their values. An empty object
    // still counts as a successful fetch.
    for (auto& [name, value] : *fetched) values_[name] = std::move(value);
    log_info(str("remote configuration: ", fetched->size(), " values fetched"));
  } else if (!done) {
    log_info("remote configuration: no answer in time");
  }
  // Posted once per object: pending_ is already cleared, and started_ keeps init() from setting it
  // again.
  service_record r("remote_config");
  r.set("fetch", fetched ? 1.0 : 0.0);
  queue_.push(std::move(r));
}

std::optional<double> remote_config::get_double(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  if (it == values_.end()) return std::nullopt;
  if (const double* d = std::get_if<double>(&it->second)) return *d;
  // Text is converted at each read, so a default such as "2" serves both getters.
  return number_of_text(std::get<std::string>(it->second));
}

std::optional<std::string> remote_config::get_string(std::string_view name) const {
  const auto it = values_.find(std::string(name));
  if (it == values_.end()) return std::nullopt;
  if (const double* d = std::get_if<double>(&it->second)) return text_of_number(*d);
  return std::get<std::string>(it->second);
}

}  // namespace engine::services
