// The index of a voice-pack source, and the names it may use.
// Owns: the index format (shared with the asset generator, which writes it), its parser and its bounds, and
// the check of pack and file names. Not here: fetching (pack_source.hpp) and installing (remote_assets.hpp).
//
// Format. A source (a folder or an http(s) base address) holds "index.json" at its top:
//   {"version": 1,
//    "packs": {"sound/fr": {"version": 3,
//                           "files": [{"name": "intro_cat.ogg", "size": 12345, "sha256": "<64 hex>"}, ...]},
//              ...}}
// and each file at <source>/<pack>/<name>, e.g. <source>/sound/fr/intro_cat.ogg. Packs are listed in the
// order the object gives them. A pack's "version" is a whole number that grows whenever its files change; an
// installed pack older than the source's must be fetched again.
//
// Names. A pack name and a file name are '/'-separated segments of [A-Za-z0-9_.-], none empty, none starting
// with '.', so nothing in an index can name "..", an absolute path or a hidden file (the installed pack keeps
// its own manifest as a hidden file). A pack with a bad file name, a bad hash or a size out of bounds is
// dropped from the index with a log line; the other packs stay usable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::services {

struct pack_file {
  std::string name;    // relative to the pack's folder
  uint64_t size = 0;   // bytes
  std::string sha256;  // 64 lower-case hex digits
};

struct pack_entry {
  std::string name;  // "sound/fr"
  long long version = 0;
  std::vector<pack_file> files;

  uint64_t total_size() const;
  const pack_file* find(std::string_view file_name) const;
};

struct pack_index {
  std::vector<pack_entry> packs;  // in the index's order

  const pack_entry* find(std::string_view pack_name) const;
};

// The packs the game knows it offers, one name a line ("sound/fr"), in the asset tree: what a store knows of
// an app's packs without a network. The asset generator writes it beside the index; the listing falls back
// on it while the source is out of reach.
inline constexpr const char* SHIPPED_PACKS_FILE = "sound/packs.txt";

// Bounds of what a source may ask us to fetch; a pack of our generator is a few megabytes.
// The index of all our packs is about 340 KB; three times that is room to grow, and an index past it is refused
// before it is parsed (a parse of megabytes of JSON would take the game to hundreds of megabytes).
constexpr size_t MAX_INDEX_BYTES = size_t{1} << 20;
constexpr size_t MAX_PACKS = 256;
constexpr size_t MAX_FILES_PER_PACK = 4096;
constexpr uint64_t MAX_FILE_BYTES = uint64_t{64} << 20;
constexpr uint64_t MAX_PACK_BYTES = uint64_t{512} << 20;
constexpr size_t MAX_NAME_CHARS = 200;

// True for a name of the form above (pack names and file names alike).
bool is_safe_relative_name(std::string_view name);

// Parses an index; nullopt (with a log line naming `origin`) when the text is not an index at all.
std::optional<pack_index> parse_pack_index(std::string_view text, std::string_view origin = "index.json");

// The index text of a source, in the format above (the asset generator writes build/packs/index.json with it).
std::string index_json(const pack_index& index);

// The manifest an installed pack keeps of itself, in the index's pack form: {"name":..,"version":..,"files":[..]}.
std::string manifest_json(const pack_entry& pack);
std::optional<pack_entry> parse_manifest(std::string_view text);

}  // namespace engine::services
