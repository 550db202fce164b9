// Ini files: sections of "name = value" lines, read into memory, changed, and written back whole.
// Owns: parsing, the value conversions (numbers and texts), writing, and loading / saving through storage.
// Format read: "[section]" lines; "key = value" lines (spaces around both trimmed); lines starting with ';' or
// '#' are comments; a value in double quotes may hold \" \\ \n \r \t; entries before any section belong to the
// section "". Lines that fit none of these are skipped and counted. A repeated key keeps its place and takes the
// later value. Texts are written quoted, numbers bare, so every value reads back as it was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class storage;

class ini {
 public:
  struct entry {
    std::string key;
    std::string value;    // as read: quotes removed, escapes resolved
    bool quoted = false;  // written back between quotes
    bool operator==(const entry&) const = default;
  };
  struct section {
    std::string name;
    std::vector<entry> entries;
    bool operator==(const section&) const = default;
  };

  // Never fails: whatever cannot be read is skipped (see skipped_lines).
  static ini parse(std::string_view text);
  std::string to_text() const;

  bool has_section(std::string_view sec) const;
  bool has(std::string_view sec, std::string_view key) const;

  // An absent entry, or one whose value is not a number, reads as the fallback.
  double read_real(std::string_view sec, std::string_view key, double fallback) const;
  std::string read_string(std::string_view sec, std::string_view key, std::string_view fallback) const;

  // False (and a log line) for a name the format cannot hold: empty, with spaces at either end, a line break,
  // or for keys an '=' or a leading '[', ';' or '#'.
  bool write_real(std::string_view sec, std::string_view key, double value);
  bool write_string(std::string_view sec, std::string_view key, std::string_view value);

  bool remove_key(std::string_view sec, std::string_view key);
  bool remove_section(std::string_view sec);

  const std::vector<section>& sections() const { return sections_; }
  size_t skipped_lines() const { return skipped_; }
  // Compares the content only, not how many lines were skipped on the way in.
  bool operator==(const ini& o) const { return sections_ == o.sections_; }

 private:
  const entry* find(std::string_view sec, std::string_view key) const;
  bool put(std::string_view sec, std::string_view key, std::string value, bool quoted);

  std::vector<section> sections_;
  size_t skipped_ = 0;
};

inline constexpr size_t INI_MAX_FILE_BYTES = size_t{1} << 20;

// A missing file is an empty document; so is one that cannot be read or is too large (with a log line).
ini ini_load(const storage& s, std::string_view rel);

// The same, saying why a document is empty. `unreadable` (no permission, an I/O error, too large) means the
// file is there and must not be written over; a loaded document with skipped_lines() > 0 came from a damaged
// file, which a writer keeps aside (storage::keep_aside) before replacing it.
struct ini_read_result {
  enum class state { loaded, missing, unreadable };
  state what = state::missing;
  ini doc;
  std::string why;
};
ini_read_result ini_read(const storage& s, std::string_view rel);
bool ini_save(storage& s, std::string_view rel, const ini& doc);

}  // namespace engine
