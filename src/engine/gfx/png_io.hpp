// PNG reading and writing (libpng).
// Owns: decoding any PNG colour type to straight RGBA8, encoding RGBA8, the limits that refuse hostile files.
// Not here: storage roots and path rules (the caller passes a real path), the atomic write itself (storage.cpp);
// images (renderer.hpp).
// Every refusal logs one line naming the file (or "memory") and the reason; nothing here throws or aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/gfx/pixmap.hpp"

namespace engine::gfx {

// Called between rows by a decode or an encode, for work beside the frame loop that may have to wait there for
// the loop's idle time (background_checkpoint); null: nothing. The browser's coder does a picture in one go.
using between_rows = void (*)();

// Decodes a whole PNG file into straight RGBA8. False (and `out` empty) for a missing, truncated, corrupt or
// oversized file (sides above MAX_SIDE or more than MAX_PIXELS pixels, checked before any allocation).
bool png_load(const std::string& path, pixmap& out, between_rows pause = nullptr);
// The same from bytes in memory; `what` names the source in log lines.
bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what = "memory",
                between_rows pause = nullptr);

// Encodes `img` as 8-bit RGBA PNG into `out`. zlib level 1 and no row filters by default: painted parts encode
// in about a millisecond. False (logged, naming `what`) for an empty image or a libpng error.
bool png_encode(const pixmap& img, std::string& out, int zlib_level = 1, const char* what = "memory",
                between_rows pause = nullptr);
// Encodes `img` and writes it through write_file_atomic (storage.hpp): a unique temporary created exclusively,
// flushed, renamed into place, its folder flushed. Links are never followed, and a failure never leaves a torn
// file. Paths of writable storage come from storage::data_path, which keeps them inside it.
bool png_save(const std::string& path, const pixmap& img, int zlib_level = 1);
// The same PNG as bytes in memory, for writers that store it themselves; nullopt (logged) on failure.
std::optional<std::string> png_encode(const pixmap& img, int zlib_level = 1);

}  // namespace engine::gfx
