/*
 * Hands whole-file text reads and writes straight to storage, and splits a text into lines or
 * joins lines into one.
 */
#include "engine/storage/text_files.hpp"

#include "engine/storage/storage.hpp"

namespace engine {

std::optional<std::string> file_read_text(const storage& s, std::string_view path) { return s.read_file(path); }

bool file_write_text(storage& s, std::string_view path, std::string_view text) { return s.write_file(path, text); }

std::vector<std::string> text_read_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // For "ab\r\ncd" the first pass has end 3, next 4 and stop 2, giving "ab".
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    // Only the '\r' of a "\r\n" pair goes; a lone '\r' elsewhere is part of the line.
    size_t stop = end;
    // end lies below the size only when a '\n' was found, so a '\r' closing the text stays.
    if (end < text.size() && stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(start, stop - start));
    start = next;
  }
  return lines;
}

std::string text_write_lines(const std::vector<std::string>& lines) {
  size_t size = 0;
  // One extra byte per line for its '\n', so the reserve fits exactly.
  for (const auto& l : lines) size += l.size() + 1;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines) {
    out += l;
    out += '\n';
  }
  return out;
}

}  // namespace engine
