// Text files as the game's script package offers them: a whole file as one text, and a text as its lines.
// Owns: only these four helpers; every path goes through storage (read order, root checks, atomic writes).
// Texts are bytes as stored (UTF-8 by our convention); nothing is converted or validated here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class storage;

// The whole text of path, from writable storage if it is there, else from the asset tree; nullopt if neither
// has it (or it cannot be read).
std::optional<std::string> file_read_text(const storage& s, std::string_view path);
// Writes the text whole to writable storage (atomically, creating folders); false if it could not.
bool file_write_text(storage& s, std::string_view path, std::string_view text);

// The lines of a text, in order, without their line ends ("\n" or "\r\n"). A final line end does not start
// another line, so "a\nb\n" and "a\nb" both give {"a", "b"}, and "" gives no lines.
std::vector<std::string> text_read_lines(std::string_view text);
// The lines joined back, each ended by "\n"; text_read_lines gives the same lines back for lines that hold no
// "\n" and do not end in "\r".
std::string text_write_lines(const std::vector<std::string>& lines);

}  // namespace engine
