// The protected key-value store: a whole map of named numbers, texts, booleans and date-times kept in one file.
// Owns: the value type, the file encoding with its integrity check, loading and saving through storage.
// Not here: which stores the game keeps and their defaults (the game's shell does that).
// A file that is missing, cut short, edited, damaged or simply not ours loads as "no map" (nullopt): callers
// then use their defaults. Sizes are bounded, so a hostile file cannot make the loader allocate much.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

class storage;

// A point in time as seconds since 1970-01-01T00:00:00 UTC (fractions allowed). A type of its own, so a
// date-time never passes for a plain number when it is stored and read back.
struct kv_datetime {
  double seconds = 0;
  auto operator<=>(const kv_datetime&) const = default;
};

// From a calendar date and time of day in UTC, e.g. kv_datetime_utc(2001, 6, 12, 10, 49, 15).
kv_datetime kv_datetime_utc(int year, unsigned month, unsigned day, int hour, int minute, double second);
inline kv_datetime kv_add_days(kv_datetime t, double days) { return {t.seconds + days * 86400.0}; }
// How many days lie from `from` to `to` (negative when `to` is earlier).
inline double kv_days_between(kv_datetime from, kv_datetime to) { return (to.seconds - from.seconds) / 86400.0; }

enum class kv_kind : uint8_t { number = 1, text = 2, boolean = 3, datetime = 4 };

// One stored value. Built from any arithmetic type (kept as a double), bool, text or kv_datetime.
// A wrapper rather than a bare std::variant: a bare one would take a string literal as a bool and refuse an int.
class kv_value {
 public:
  kv_value() : v_(0.0) {}
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  kv_value(T number) : v_(static_cast<double>(number)) {}
  kv_value(bool b) : v_(b) {}
  kv_value(const char* text) : v_(std::string(text)) {}
  kv_value(std::string_view text) : v_(std::string(text)) {}
  kv_value(std::string text) : v_(std::move(text)) {}
  kv_value(kv_datetime t) : v_(t) {}

  kv_kind kind() const { return static_cast<kv_kind>(v_.index() + 1); }
  // Null when the value is of another kind.
  const double* number() const { return std::get_if<double>(&v_); }
  const std::string* text() const { return std::get_if<std::string>(&v_); }
  const bool* boolean() const { return std::get_if<bool>(&v_); }
  const kv_datetime* datetime() const { return std::get_if<kv_datetime>(&v_); }

  bool operator==(const kv_value& o) const;

 private:
  // Order matches kv_kind minus one.
  std::variant<double, std::string, bool, kv_datetime> v_;
};

// std::less<> lets a lookup take a string_view without building a string.
using kv_map = std::map<std::string, kv_value, std::less<>>;

// Reads a key as the kind the caller expects; a missing key or one of another kind gives the fallback.
double kv_number(const kv_map& m, std::string_view key, double fallback);
std::string kv_text(const kv_map& m, std::string_view key, std::string_view fallback);
bool kv_bool(const kv_map& m, std::string_view key, bool fallback);
kv_datetime kv_time(const kv_map& m, std::string_view key, kv_datetime fallback);

// Bounds of one store file; a map the game keeps is a few hundred bytes.
inline constexpr size_t KV_MAX_FILE_BYTES = size_t{1} << 20;
inline constexpr size_t KV_MAX_ENTRIES = 1u << 16;

// The whole file: header, entries, and an HMAC-SHA-256 of both under `store_key`, the key the game builds with
// (the engine keeps none). kv_encode returns nullopt for a map that would exceed the bounds (it could never be
// read back); kv_decode, for a file written under another key.
std::optional<std::string> kv_encode(const kv_map& m, std::string_view store_key);
std::optional<kv_map> kv_decode(std::string_view file, std::string_view store_key);

// The entries alone, without header or check; kv_decode uses it after the check passed. Public so that the
// fuzzer can reach the entry parser, which random bytes could never reach through the check.
std::string kv_encode_entries(const kv_map& m);
std::optional<kv_map> kv_decode_entries(std::string_view entries);

// Through storage: read like any file (writable storage first, then the asset tree), written atomically to
// writable storage. kv_load gives nullopt for a file that is missing or unusable, with a log line for the latter.
std::optional<kv_map> kv_load(const storage& s, std::string_view rel, std::string_view store_key);

// The same, telling apart why there is no map: a file that is not there, one that is there but fails its
// check or decoding (damaged: keep it aside before writing defaults), and one that could not be read at all
// (unreadable: never write over it). `why` says which check failed, or the system's reason.
struct kv_read_result {
  enum class state { loaded, missing, damaged, unreadable };
  state what = state::missing;
  std::optional<kv_map> map;  // when loaded
  std::string why;
};
kv_read_result kv_read(const storage& s, std::string_view rel, std::string_view store_key);
bool kv_save(storage& s, std::string_view rel, const kv_map& m, std::string_view store_key);

}  // namespace engine
