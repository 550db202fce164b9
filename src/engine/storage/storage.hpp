// The two storage roots: the read-only asset tree and the writable storage of this installation.
// Owns: turning a relative path of the game into a file of one root, refusing paths that would leave it, the
// read order (writable storage first, then the asset tree), and the atomic write every saved file goes through.
// Not here: the encodings of the stores and ini files (store.hpp, ini.hpp) and text helpers (text_files.hpp).
// Limits: a relative path uses '/' and names no ".."; symlinks are followed only while they stay in their root.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// What a read found: the bytes, or why there are none. "missing" is the only state in which writing defaults
// over the file loses nothing; "unreadable" (no permission, an I/O error, too long, not a file) must be left alone.
struct read_outcome {
  enum class state { ok, missing, unreadable };
  state what = state::missing;
  std::string bytes;  // when ok
  std::string why;    // when unreadable: "Permission denied", "longer than 1048576 bytes", ...
};

class storage {
 public:
  // Whole-file reads stop here unless the caller asks for a tighter bound; nothing the game reads comes close.
  static constexpr size_t MAX_READ_BYTES = size_t{256} << 20;

  // Both roots are made absolute now, so a later change of the working folder changes nothing.
  storage(std::filesystem::path assets_root, std::filesystem::path data_root);

  const std::filesystem::path& assets_root() const { return assets_root_; }
  const std::filesystem::path& data_root() const { return data_root_; }

  // The file that rel names under a root, whether it exists or not; nullopt (and a log line) when rel is
  // absolute, names "..", or reaches outside the root through a symlink. "" names the root itself.
  std::optional<std::filesystem::path> data_path(std::string_view rel) const;
  std::optional<std::filesystem::path> asset_path(std::string_view rel) const;

  // The regular file a read of rel opens: writable storage if the file is there, else the asset tree.
  std::optional<std::filesystem::path> resolve_read(std::string_view rel) const;

  bool exists(std::string_view rel) const;      // a regular file, in either root
  bool dir_exists(std::string_view rel) const;  // a folder, in either root
  bool make_dirs(std::string_view rel);         // in writable storage, with every missing parent

  std::optional<std::string> read_file(std::string_view rel) const;
  // Refuses (nullopt, log line) a file longer than max_bytes without reading it whole: parsers of files that
  // could have been replaced on disk call this one.
  std::optional<std::string> read_file(std::string_view rel, size_t max_bytes) const;

  // Like read_file, but telling a file that is not there from one that is there and cannot be read.
  read_outcome read_file_checked(std::string_view rel, size_t max_bytes) const;

  // Keeps a copy of the writable storage's file at rel beside it, as rel + ".damaged" (or ".damaged-2" and on,
  // never replacing an earlier copy), before the caller writes something new over rel. The original stays in
  // place until then, so a crash loses nothing. The copy's relative name, or nullopt (logged) when none could be
  // made (a full disk, say): the caller must then leave rel alone.
  std::optional<std::string> keep_aside(std::string_view rel);

  // Writable storage only, through write_file_atomic; parents are created.
  bool write_file(std::string_view rel, std::string_view bytes);

  // Several files of writable storage written as one: each goes to a flushed temporary first, and only when
  // all are whole are they renamed into place; should a rename fail, those already renamed are put back. So
  // after a full disk or any other failure the earlier files all stay as they were (false, logged).
  bool write_files_together(const std::vector<std::pair<std::string, std::string>>& files);

  // Removes a file, or a folder with everything in it, from writable storage; the asset tree is never
  // touched. True when nothing is left at rel afterwards (also when nothing was there).
  bool remove(std::string_view rel);

 private:
  std::filesystem::path assets_root_;
  std::filesystem::path data_root_;
};

// Writes bytes to a temporary file beside abs, flushes it to the disk, renames it over abs and flushes the
// folder, creating missing parents first. Either the old file or the whole new one is there afterwards, also
// after a crash or a full disk; on failure the temporary is removed, a log line says why, and false comes back.
bool write_file_atomic(const std::filesystem::path& abs, std::string_view bytes);

// Reads a whole file of an absolute path, refusing one longer than max_bytes; nullopt if it cannot be read, with
// the errno in *error when asked (EFBIG for a file over the bound, EISDIR/EINVAL for something not a file).
std::optional<std::string> read_file_bounded(const std::filesystem::path& abs, size_t max_bytes,
                                             int* error = nullptr);

}  // namespace engine
