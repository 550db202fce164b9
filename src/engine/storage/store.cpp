// File layout of a store, all integers little-endian:
//   "CZKV"  u16 version (1)  u16 reserved (0)  u32 length of the entries
//   entries: u32 count, then per entry in ascending byte order of the keys:
//            u32 key length, key bytes, u8 kind (kv_kind), value
//            number and date-time: the IEEE 754 binary64 bit pattern as u64; text: u32 length, bytes;
//            boolean: u8 0 or 1
//   32 bytes HMAC-SHA-256 over everything before it, keyed with the store key the caller gives
// (a build setting of the game, so builds that must not read each other's stores can differ).
// The encoding is canonical (sorted keys, no slack), so a file that decodes is exactly what kv_encode writes.
#include "engine/storage/store.hpp"

#include <chrono>
#include <cstring>

#include "engine/runtime/log.hpp"
#include "engine/storage/sha256.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

namespace {

constexpr std::string_view MAGIC = "CZKV";
constexpr uint16_t VERSION = 1;
// Magic 4, version 2, reserved 2 and length 4 bytes. kv_encode must put exactly this much before
// the entries, because decode_file finds them at this offset.
constexpr size_t HEADER_BYTES = 12;
constexpr size_t MAC_BYTES = 32;
// The smallest entry: empty key, kind, one byte of boolean. Bounds the count before anything is allocated.
constexpr size_t MIN_ENTRY_BYTES = 4 + 1 + 1;

void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_u64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Copies the bit pattern instead of converting the number, so fractions, -0.0 and infinities come
// back from reader::real exactly as they were.
void put_double(std::string& out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  put_u64(out, bits);
}

// Reads forward through a byte range; every read checks what is left, so no length field can overrun.
class reader {
 public:
  explicit reader(std::string_view bytes) : b_(bytes) {}
  // Cannot wrap below zero: at_ moves forward only after a check against this value, so it never
  // passes the end.
  size_t left() const { return b_.size() - at_; }
  bool u8(uint8_t& v) {
    if (left() < 1) return false;
    v = static_cast<uint8_t>(b_[at_++]);
    return true;
  }
  bool u16(uint16_t& v) {
    uint64_t w;
    if (!uint_le(2, w)) return false;
    v = static_cast<uint16_t>(w);
    return true;
  }
  bool u32(uint32_t& v) {
    uint64_t w;
    if (!uint_le(4, w)) return false;
    v = static_cast<uint32_t>(w);
    return true;
  }
  bool real(double& d) {
    uint64_t bits;
    if (!uint_le(8, bits)) return false;
    std::memcpy(&d, &bits, sizeof d);
    return true;
  }
  // Compares n with what is left instead of adding it to at_, so a huge length from the file
  // cannot overflow the test. The result is a view into the input and lives only as long as those
  // bytes; n = 0 succeeds even at the end.
  bool bytes(size_t n, std::string_view& out) {
    if (left() < n) return false;
    out = b_.substr(at_, n);
    at_ += n;
    return true;
  }

 private:
  // The first byte is the lowest, so 34 12 (hex) gives 0x1234. Going through uint8_t first keeps a
  // byte of 0x80 or more from being sign-extended over the higher bits. On failure v is not set
  // and the position stays.
  bool uint_le(int n, uint64_t& v) {
    if (left() < static_cast<size_t>(n)) return false;
    v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t{static_cast<uint8_t>(b_[at_ + i])} << (8 * i);
    at_ += n;
    return true;
  }
  std::string_view b_;
  size_t at_ = 0;
};

// Parses the entries strictly and gives either the whole map or nothing. Each failure uses the
// comma operator to point why at a literal and then return nullopt, so why is set whenever there
// is no map; on success it is left as it was.
std::optional<kv_map> decode_entries(std::string_view entries, const char*& why) {
  reader r(entries);
  uint32_t count = 0;
  if (!r.u32(count)) return why = "no entry count", std::nullopt;
  // Dividing what is left avoids the overflow that multiplying the count could bring. With 11
  // bytes left after the count, 11 / 6 allows one entry at most.
  if (count > KV_MAX_ENTRIES || count > r.left() / MIN_ENTRY_BYTES) return why = "entry count too large", std::nullopt;
  kv_map m;
  std::string_view prev_key;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t key_len = 0;
    std::string_view key;
    uint8_t kind = 0;
    if (!r.u32(key_len) || !r.bytes(key_len, key) || !r.u8(kind)) return why = "entry cut short", std::nullopt;
    // Strictly ascending, so an equal key is refused as well. string_view compares bytes as
    // unsigned, the same order the map uses, which is what makes the hint at the end of the loop
    // right. The first entry has no predecessor and may have an empty key.
    if (i > 0 && !(prev_key < key)) return why = "keys out of order or repeated", std::nullopt;
    prev_key = key;
    kv_value v;
    switch (static_cast<kv_kind>(kind)) {
      case kv_kind::number: {
        double d;
        if (!r.real(d)) return why = "number cut short", std::nullopt;
        v = d;
        break;
      }
      case kv_kind::text: {
        uint32_t len = 0;
        std::string_view text;
        if (!r.u32(len) || !r.bytes(len, text)) return why = "text cut short", std::nullopt;
        v = text;
        break;
      }
      case kv_kind::boolean: {
        uint8_t b = 0;
        if (!r.u8(b)) return why = "boolean cut short", std::nullopt;
        // Any other byte would be a second spelling of true, and the file would no longer equal
        // what kv_encode writes for the map.
        if (b > 1) return why = "boolean neither 0 nor 1", std::nullopt;
        v = b == 1;
        break;
      }
      case kv_kind::datetime: {
        double d;
        if (!r.real(d)) return why = "date-time cut short", std::nullopt;
        v = kv_datetime{d};
        break;
      }
      default:
        return why = "unknown value kind", std::nullopt;
    }
    // The keys arrive sorted, so each belongs at the end and the hint saves the tree search. The
    // key is copied here, since the view points into the caller's bytes.
    m.emplace_hint(m.end(), std::string(key), std::move(v));
  }
  if (r.left() != 0) return why = "bytes after the last entry", std::nullopt;
  return m;
}

// Checks from the cheapest to the dearest: sizes, header fields, HMAC, and only then the entries,
// so the entry parser sees nothing that failed the integrity check.
std::optional<kv_map> decode_file(std::string_view file, std::string_view store_key, const char*& why) {
  if (file.size() > KV_MAX_FILE_BYTES) return why = "file too large", std::nullopt;
  // 12 + 4 + 32 = 48 bytes is the file of an empty map. This test is also why the results of the
  // four header reads can be ignored and why the subtraction in the length check cannot wrap.
  if (file.size() < HEADER_BYTES + 4 + MAC_BYTES) return why = "file too short", std::nullopt;
  reader r(file);
  std::string_view magic;
  uint16_t version = 0, reserved = 0;
  uint32_t length = 0;
  r.bytes(MAGIC.size(), magic);
  r.u16(version);
  r.u16(reserved);
  r.u32(length);
  if (magic != MAGIC) return why = "not a store file", std::nullopt;
  if (version != VERSION || reserved != 0) return why = "unknown store version", std::nullopt;
  // Must match exactly: a file of 48 bytes has to say 4. The substr calls and the index into the
  // stored HMAC below rely on it to stay inside the file.
  if (length != file.size() - HEADER_BYTES - MAC_BYTES) return why = "length does not match the file", std::nullopt;
  const std::string_view body = file.substr(0, HEADER_BYTES + length);
  const sha256::digest want = hmac_sha256(store_key, body);
  // Compared in full whatever the first difference, as an integrity check should be.
  uint8_t diff = 0;
  for (size_t i = 0; i < MAC_BYTES; ++i) diff |= want[i] ^ static_cast<uint8_t>(file[HEADER_BYTES + length + i]);
  if (diff != 0) return why = "integrity check failed (edited or damaged)", std::nullopt;
  return decode_entries(file.substr(HEADER_BYTES, length), why);
}

}  // namespace

// Whole days since 1970-01-01 come from the calendar, and the time of day is added as plain
// seconds: 1970-01-02 01:00:30 gives 86400 + 3600 + 30 = 90030. The time parts are not
// range-checked, so hour 24 is midnight of the next day. The month must be 1 to 12.
kv_datetime kv_datetime_utc(int year, unsigned month, unsigned day, int hour, int minute, double second) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  const double days = static_cast<double>(date.time_since_epoch().count());
  return {days * 86400.0 + hour * 3600.0 + minute * 60.0 + second};
}

// Values of different kinds are unequal even when their numbers agree, so a date-time of 5 seconds
// is not the number 5. A NaN is unequal to itself.
bool kv_value::operator==(const kv_value& o) const { return v_ == o.v_; }

// number() is null for every other kind, so one test covers the kind and guards the dereference.
// The three readers below work the same way; nothing is converted between kinds.
double kv_number(const kv_map& m, std::string_view key, double fallback) {
  const auto it = m.find(key);
  return it != m.end() && it->second.number() ? *it->second.number() : fallback;
}

// Returns a copy, so the result stays valid after the map changes or the fallback's text is gone.
std::string kv_text(const kv_map& m, std::string_view key, std::string_view fallback) {
  const auto it = m.find(key);
  return it != m.end() && it->second.text() ? *it->second.text() : std::string(fallback);
}

bool kv_bool(const kv_map& m, std::string_view key, bool fallback) {
  const auto it = m.find(key);
  return it != m.end() && it->second.boolean() ? *it->second.boolean() : fallback;
}

kv_datetime kv_time(const kv_map& m, std::string_view key, kv_datetime fallback) {
  const auto it = m.find(key);
  return it != m.end() && it->second.datetime() ? *it->second.datetime() : fallback;
}

// The map's own iteration gives the ascending key order that decode_entries demands. {"a": true}
// becomes count 1, key length 1, 'a', kind 3 and the byte 1, 11 bytes in all. No bound is checked
// here: the casts to u32 keep the full sizes only for maps within limits such as those kv_encode
// tests first.
std::string kv_encode_entries(const kv_map& m) {
  std::string out;
  put_u32(out, static_cast<uint32_t>(m.size()));
  for (const auto& [key, v] : m) {
    put_u32(out, static_cast<uint32_t>(key.size()));
    out += key;
    out.push_back(static_cast<char>(v.kind()));
    // Only the getter of the stored kind is non-null, so exactly one of these four tests writes a
    // value.
    if (const double* d = v.number()) put_double(out, *d);
    if (const std::string* t = v.text()) {
      put_u32(out, static_cast<uint32_t>(t->size()));
      out += *t;
    }
    if (const bool* b = v.boolean()) out.push_back(*b ? 1 : 0);
    if (const kv_datetime* t = v.datetime()) put_double(out, t->seconds);
  }
  return out;
}

std::optional<kv_map> kv_decode_entries(std::string_view entries) {
  const char* why = nullptr;
  return decode_entries(entries, why);
}

std::optional<std::string> kv_encode(const kv_map& m, std::string_view store_key) {
  if (m.size() > KV_MAX_ENTRIES) return std::nullopt;
  // The exact size, known before anything large is built.
  size_t size = HEADER_BYTES + 4 + MAC_BYTES;
  // Must mirror kv_encode_entries: length, key and kind, then 4 plus the text, 1 for a boolean, or
  // 8 for a number or date-time. {"a": true} adds 7 to the fixed 48 and makes 55.
  for (const auto& [key, v] : m) size += 4 + key.size() + 1 + (v.text() ? 4 + v.text()->size() : v.boolean() ? 1 : 8);
  if (size > KV_MAX_FILE_BYTES) return std::nullopt;
  const std::string entries = kv_encode_entries(m);
  std::string out(MAGIC);
  put_u16(out, VERSION);
  put_u16(out, 0);
  put_u32(out, static_cast<uint32_t>(entries.size()));
  out += entries;
  // Taken while out holds just the header and entries, the same range decode_file hashes; anything
  // appended earlier would make the check fail on reading.
  const sha256::digest mac = hmac_sha256(store_key, out);
  out.append(reinterpret_cast<const char*>(mac.data()), mac.size());
  return out;
}

std::optional<kv_map> kv_decode(std::string_view file, std::string_view store_key) {
  const char* why = nullptr;
  return decode_file(file, store_key, why);
}

std::optional<kv_map> kv_load(const storage& s, std::string_view rel, std::string_view store_key) {
  // Leaves a missing file out of the log; a read that fails after this point gets a warning.
  if (!s.exists(rel)) return std::nullopt;
  const auto bytes = s.read_file(rel, KV_MAX_FILE_BYTES);
  if (!bytes) {
    log_warn(str("store \"", rel, "\": cannot be read; treated as missing"));
    return std::nullopt;
  }
  const char* why = nullptr;
  auto m = decode_file(*bytes, store_key, why);
  if (!m) log_warn(str("store \"", rel, "\": ", why, "; treated as missing"));
  return m;
}

// Logs nothing itself: the state and why carry the outcome to the caller. A fresh result already
// says missing, so that case returns it untouched.
kv_read_result kv_read(const storage& s, std::string_view rel, std::string_view store_key) {
  kv_read_result r;
  read_outcome file = s.read_file_checked(rel, KV_MAX_FILE_BYTES);
  if (file.what == read_outcome::state::missing) return r;
  if (file.what == read_outcome::state::unreadable) {
    r.what = kv_read_result::state::unreadable;
    r.why = std::move(file.why);
    return r;
  }
  const char* why = nullptr;
  r.map = decode_file(file.bytes, store_key, why);
  if (r.map) {
    r.what = kv_read_result::state::loaded;
  } else {
    r.what = kv_read_result::state::damaged;
    // Never null here, as each failing path of decode_file sets it; building a std::string from a
    // null pointer would be undefined.
    r.why = why;
  }
  return r;
}

// The whole file is encoded in memory before storage is called, so a map over the bounds leaves
// the saved file as it was.
bool kv_save(storage& s, std::string_view rel, const kv_map& m, std::string_view store_key) {
  const auto bytes = kv_encode(m, store_key);
  if (!bytes) {
    log_error(str("store \"", rel, "\": not saved, the map exceeds ", KV_MAX_ENTRIES, " entries or ",
                  KV_MAX_FILE_BYTES, " bytes"));
    return false;
  }
  return s.write_file(rel, *bytes);
}

}  // namespace engine
