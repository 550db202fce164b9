// Parsing of pack indexes and installed manifests; every field is checked, nothing is trusted.
#include "engine/services/pack_index.hpp"

#include <nlohmann/json.hpp>

#include "engine/runtime/log.hpp"

namespace engine::services {

using json = nlohmann::ordered_json;

namespace {

// Upper-case digits are refused rather than folded, because file_hash_is compares digests as plain
// text.
bool is_hex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// One pack object of an index or a manifest; nullopt with the reason in `why`.
std::optional<pack_entry> parse_pack(const std::string& name, const json& j, std::string& why) {
  // The name is an object key in an index and a "name" field in a manifest; either way it is
  // checked before anything else, since folder paths are built from it.
  if (!is_safe_relative_name(name)) {
    why = "unsafe pack name";
    return std::nullopt;
  }
  if (!j.is_object()) {
    why = "pack is not an object";
    return std::nullopt;
  }
  pack_entry pack;
  pack.name = name;
  // A missing version stays 0, so such an offer never makes an installed pack outdated. An integer
  // too big for long long turns negative in the conversion and is refused too:
  // 18446744073709551615 reads as -1.
  const auto v = j.find("version");
  if (v != j.end()) {
    if (!v->is_number_integer() || v->get<long long>() < 0) {
      why = "bad version";
      return std::nullopt;
    }
    pack.version = v->get<long long>();
  }
  const auto files = j.find("files");
  if (files == j.end() || !files->is_array()) {
    why = "no file list";
    return std::nullopt;
  }
  // Bounding the count first also bounds the duplicate search below, which scans the files kept so
  // far: 4096 entries cost about 8.4 million name comparisons at most.
  if (files->size() > MAX_FILES_PER_PACK) {
    why = "too many files";
    return std::nullopt;
  }
  uint64_t total = 0;
  for (const json& f : *files) {
    if (!f.is_object()) {
      why = "file entry is not an object";
      return std::nullopt;
    }
    const auto n = f.find("name"), s = f.find("size"), h = f.find("sha256");
    if (n == f.end() || !n->is_string() || !is_safe_relative_name(n->get_ref<const std::string&>())) {
      why = "unsafe or missing file name";
      return std::nullopt;
    }
    // The parser stores a non-negative whole number as unsigned, so -1 and 12.0 both fail here,
    // while 0 and exactly MAX_FILE_BYTES pass.
    if (s == f.end() || !s->is_number_unsigned() || s->get<uint64_t>() > MAX_FILE_BYTES) {
      why = "file size missing or over the bound";
      return std::nullopt;
    }
    if (h == f.end() || !h->is_string() || !is_hex64(h->get_ref<const std::string&>())) {
      why = "sha256 is not 64 lower-case hex digits";
      return std::nullopt;
    }
    pack_file pf{n->get<std::string>(), s->get<uint64_t>(), h->get<std::string>()};
    // Two entries of one name would share one path on disk, perhaps with different hashes, so the
    // whole pack is refused.
    if (pack.find(pf.name)) {
      why = "file listed twice";
      return std::nullopt;
    }
    total += pf.size;
    // Checked after each addition, so the sum cannot wrap: it is at most 512 MiB before a file of
    // at most 64 MiB is added. Eight files of 64 MiB meet the bound exactly and pass.
    if (total > MAX_PACK_BYTES) {
      why = "pack larger than the bound";
      return std::nullopt;
    }
    pack.files.push_back(std::move(pf));
  }
  return pack;
}

json pack_files_json(const pack_entry& pack) {
  // Starts as an array, not a default null, so a pack without files is written as [] and
  // parse_pack can read it back.
  json files = json::array();
  for (const pack_file& f : pack.files) files.push_back({{"name", f.name}, {"size", f.size}, {"sha256", f.sha256}});
  return files;
}

}  // namespace

uint64_t pack_entry::total_size() const {
  uint64_t total = 0;
  for (const pack_file& f : files) total += f.size;
  return total;
}

// The pointer leads into files and is good only until that vector changes or the entry goes away.
const pack_file* pack_entry::find(std::string_view file_name) const {
  for (const pack_file& f : files) {
    if (f.name == file_name) return &f;
  }
  return nullptr;
}

const pack_entry* pack_index::find(std::string_view pack_name) const {
  for (const pack_entry& p : packs) {
    if (p.name == pack_name) return &p;
  }
  return nullptr;
}

bool is_safe_relative_name(std::string_view name) {
  if (name.empty() || name.size() > MAX_NAME_CHARS) return false;
  // True while the next character would open a segment. In "sound/.x" the slash sets it and the
  // dot is refused; "a..b" passes because its dots come later.
  bool segment_start = true;
  for (char c : name) {
    if (c == '/') {
      if (segment_start) return false;  // empty segment: "a//b" or a leading '/'
      segment_start = true;
      continue;
    }
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
    // A leading dot rules out ".", ".." and hidden files in one go.
    if (segment_start && c == '.') return false;
    segment_start = false;
  }
  return !segment_start;  // no trailing '/'
}

std::optional<pack_index> parse_pack_index(std::string_view text, std::string_view origin) {
  if (text.size() > MAX_INDEX_BYTES) {
    log_warn(str("pack index ", origin, ": larger than ", MAX_INDEX_BYTES, " bytes, ignored"));
    return std::nullopt;
  }
  // The false turns exceptions off: malformed text yields a discarded value, which must be tested
  // before use.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    log_warn(str("pack index ", origin, ": not a JSON object"));
    return std::nullopt;
  }
  const auto packs = j.find("packs");
  if (packs == j.end() || !packs->is_object()) {
    log_warn(str("pack index ", origin, ": no \"packs\" object"));
    return std::nullopt;
  }
  pack_index index;
  for (auto it = packs->begin(); it != packs->end(); ++it) {
    // Only packs that were kept count towards the bound; dropped ones take no place.
    if (index.packs.size() >= MAX_PACKS) {
      log_warn(str("pack index ", origin, ": more than ", MAX_PACKS, " packs, the rest ignored"));
      break;
    }
    std::string why;
    auto pack = parse_pack(it.key(), it.value(), why);
    if (!pack) {
      log_warn(str("pack index ", origin, ": pack \"", it.key(), "\" dropped: ", why));
      continue;
    }
    index.packs.push_back(std::move(*pack));
  }
  // May hold no packs at all. That is still an index, and probe_once counts its source as
  // reachable, unlike nullopt.
  return index;
}

std::string index_json(const pack_index& index) {
  json packs = json::object();
  for (const pack_entry& p : index.packs) packs[p.name] = {{"version", p.version}, {"files", pack_files_json(p)}};
  return json{{"version", 1}, {"packs", packs}}.dump(1) + "\n";
}

std::string manifest_json(const pack_entry& pack) {
  json j = {{"name", pack.name}, {"version", pack.version}, {"files", pack_files_json(pack)}};
  return j.dump();
}

std::optional<pack_entry> parse_manifest(std::string_view text) {
  if (text.size() > MAX_INDEX_BYTES) return std::nullopt;
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  const auto n = j.find("name");
  if (n == j.end() || !n->is_string()) return std::nullopt;
  std::string why;
  // The reason is discarded here; check() logs the manifest as unreadable and compares the name
  // with the folder it was found in.
  return parse_pack(n->get<std::string>(), j, why);
}

}  // namespace engine::services
