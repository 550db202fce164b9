/*
 * Turns ini text into an ordered list of sections and entries, edits that list, and turns it back
 * into text. Each entry remembers whether its value was quoted, and writing follows that flag.
 * Lookups and edits walk the list comparing names exactly, case included; the name indexes live
 * only while parsing. Files pass through storage whole, so comments and skipped lines do not
 * survive a load followed by a save.
 */
#include "engine/storage/ini.hpp"

#include <charconv>
#include <cstdint>
#include <map>
#include <system_error>

#include "engine/runtime/log.hpp"
#include "engine/runtime/real_text.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

namespace {

// No '\n' here, since parse cuts lines at it; '\r' counts as blank, so CRLF files lose it in the
// trim.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// A quoted value ends at the first unescaped quote; anything after it on the line is ignored.
bool unquote(std::string_view v, std::string& out) {
  out.clear();
  // Starts at 1 because the caller has already seen the opening quote.
  for (size_t i = 1; i < v.size(); ++i) {
    const char c = v[i];
    if (c == '"') return true;
    if (c == '\\' && i + 1 < v.size()) {
      const char n = v[i + 1];
      const char* plain = nullptr;
      switch (n) {
        case '"': plain = "\""; break;
        case '\\': plain = "\\"; break;
        case 'n': plain = "\n"; break;
        case 'r': plain = "\r"; break;
        case 't': plain = "\t"; break;
        default: break;
      }
      // An unknown escape keeps its backslash, so a Windows path typed by hand survives.
      if (plain) {
        out += plain;
        // Steps over the escaped character too, so in "a\"b" the middle quote does not end the
        // value and the result is a"b.
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  // No closing quote: out holds partial text, which parse replaces with the raw value, opening
  // quote included.
  return false;
}

// The inverse of unquote. Backslashes must be doubled, or the \n in C:\new would come back as a
// line break.
std::string quote(std::string_view v) {
  std::string out = "\"";
  for (char c : v) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out.push_back(c);
    }
  }
  return out + "\"";
}

// Returns the words that put adds to its log line, or nullptr for a usable name. Section names may
// be empty or hold '=', as they stand between brackets; a key starting with '[', ';' or '#' would
// be read back as a header or comment.
const char* name_fault(std::string_view name, bool is_key) {
  if (name.find_first_of("\r\n") != std::string_view::npos) return "a line break";
  if (trim(name) != name) return "spaces at an end";
  if (!is_key) return nullptr;
  if (name.empty()) return "no text";
  if (name.find('=') != std::string_view::npos) return "an '='";
  if (name.front() == '[' || name.front() == ';' || name.front() == '#') return "a leading '[', ';' or '#'";
  return nullptr;
}

}  // namespace

ini ini::parse(std::string_view text) {
  ini doc;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark from a hand edit
  // Indexes by name, so a file of many thousand lines does not cost a search per line.
  std::map<std::string, size_t, std::less<>> section_at;
  // entry_at[i] maps keys to positions in sections_[i].entries, so both vectors must grow
  // together. Positions are kept rather than pointers because push_back may move the elements.
  std::vector<std::map<std::string, size_t, std::less<>>> entry_at;
  // SIZE_MAX means no section is open yet; section "" is created only when an entry turns up
  // before the first header.
  size_t cur = SIZE_MAX;
  // A repeated header reopens the earlier section, so its entries join those already there.
  const auto open_section = [&](std::string_view name) {
    const auto it = section_at.find(name);
    if (it != section_at.end()) return it->second;
    section_at.emplace(std::string(name), doc.sections_.size());
    doc.sections_.push_back(section{std::string(name), {}});
    entry_at.emplace_back();
    return doc.sections_.size() - 1;
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.size() < 2 || line.back() != ']') {
        // cur stays as it was, so entries below a malformed header land in the section opened
        // before it.
        ++doc.skipped_;
        continue;
      }
      cur = open_section(trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Only the first '=' splits: a=b=c gives key a and value b=c. Without one the key stays empty
    // and the line is counted as skipped.
    const size_t eq = line.find('=');
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
    if (key.empty()) {
      ++doc.skipped_;
      continue;
    }
    const std::string_view raw = trim(line.substr(eq + 1));
    std::string value;
    const bool quoted = !raw.empty() && raw.front() == '"' && unquote(raw, value);
    // A bare value runs to the end of the line, so in "a = 1 ; x" it is "1 ; x".
    if (!quoted) value = std::string(raw);
    if (cur == SIZE_MAX) cur = open_section("");
    auto& entries = doc.sections_[cur].entries;
    const auto it = entry_at[cur].find(key);
    if (it != entry_at[cur].end()) {
      entries[it->second].value = std::move(value);
      entries[it->second].quoted = quoted;
    } else {
      entry_at[cur].emplace(std::string(key), entries.size());
      entries.push_back(entry{std::string(key), std::move(value), quoted});
    }
  }
  return doc;
}

std::string ini::to_text() const {
  std::string out;
  for (const auto& s : sections_) {
    // Every section gets its header, "" included, so a re-read puts each entry back where it was.
    out += "[" + s.name + "]\n";
    for (const auto& e : s.entries) out += e.key + "=" + (e.quoted ? quote(e.value) : e.value) + "\n";
  }
  return out;
}

// The first match is enough, as parse and put keep names unique. The pointer leads into sections_,
// so it holds only until the document is changed.
const ini::entry* ini::find(std::string_view sec, std::string_view key) const {
  for (const auto& s : sections_)
    if (s.name == sec)
      for (const auto& e : s.entries)
        if (e.key == key) return &e;
  return nullptr;
}

bool ini::has_section(std::string_view sec) const {
  for (const auto& s : sections_)
    if (s.name == sec) return true;
  return false;
}

bool ini::has(std::string_view sec, std::string_view key) const { return find(sec, key) != nullptr; }

double ini::read_real(std::string_view sec, std::string_view key, double fallback) const {
  const entry* e = find(sec, key);
  if (!e) return fallback;
  // The quoted flag is not consulted, so "+12.5" in quotes is converted as well, after its plus
  // sign is dropped.
  std::string_view v = trim(e->value);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  double d = 0;
  if (!real_from_text(v, d)) return fallback;
  return d;
}

std::string ini::read_string(std::string_view sec, std::string_view key, std::string_view fallback) const {
  const entry* e = find(sec, key);
  return e ? e->value : std::string(fallback);
}

bool ini::put(std::string_view sec, std::string_view key, std::string value, bool quoted) {
  // Both names are checked before anything is touched, so a refused write leaves no empty section
  // behind.
  const char* why = name_fault(sec, false);
  if (!why) why = name_fault(key, true);
  if (why) {
    log_error(str("ini: cannot write [", sec, "] ", key, ": the name holds ", why));
    return false;
  }
  section* cur = nullptr;
  for (auto& s : sections_)
    if (s.name == sec) cur = &s;
  if (!cur) cur = &sections_.emplace_back(section{std::string(sec), {}});
  for (auto& e : cur->entries)
    if (e.key == key) {
      e.value = std::move(value);
      e.quoted = quoted;
      return true;
    }
  cur->entries.push_back(entry{std::string(key), std::move(value), quoted});
  return true;
}

bool ini::write_real(std::string_view sec, std::string_view key, double value) {
  // The shortest text that reads back as the same double: 270 stays "270", 0.1 stays "0.1".
  return put(sec, key, text_of_real(value), false);
}

bool ini::write_string(std::string_view sec, std::string_view key, std::string_view value) {
  return put(sec, key, std::string(value), true);
}

// Leaves the section in place even when its last entry goes. Returning right after the erase
// matters, as the loop's iterator is no longer valid.
bool ini::remove_key(std::string_view sec, std::string_view key) {
  for (auto& s : sections_)
    if (s.name == sec)
      for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
        if (it->key == key) {
          s.entries.erase(it);
          return true;
        }
  return false;
}

bool ini::remove_section(std::string_view sec) {
  for (auto it = sections_.begin(); it != sections_.end(); ++it)
    if (it->name == sec) {
      sections_.erase(it);
      return true;
    }
  return false;
}

ini_read_result ini_read(const storage& s, std::string_view rel) {
  ini_read_result r;
  read_outcome file = s.read_file_checked(rel, INI_MAX_FILE_BYTES);
  // The result starts out as missing with an empty document, and an absent file is not logged
  // here.
  if (file.what == read_outcome::state::missing) return r;
  if (file.what == read_outcome::state::unreadable) {
    r.what = ini_read_result::state::unreadable;
    r.why = std::move(file.why);
    log_warn(str("ini \"", rel, "\": cannot be read (", r.why, ")"));
    return r;
  }
  r.what = ini_read_result::state::loaded;
  r.doc = ini::parse(file.bytes);
  if (r.doc.skipped_lines() > 0)
    log_warn(str("ini \"", rel, "\": skipped ", r.doc.skipped_lines(), " unreadable lines"));
  return r;
}

ini ini_load(const storage& s, std::string_view rel) {
  ini_read_result r = ini_read(s, rel);
  if (r.what == ini_read_result::state::unreadable) log_warn(str("ini \"", rel, "\": starting from an empty file"));
  // The move is needed: a member of a local is not moved implicitly on return, so the document
  // would be copied.
  return std::move(r.doc);
}

bool ini_save(storage& s, std::string_view rel, const ini& doc) { return s.write_file(rel, doc.to_text()); }

}  // namespace engine
