// PNG reading and writing (libpng).
// Owns: decoding any PNG colour type to straight RGBA8, encoding RGBA8, the limits that refuse hostile files.
// Not here: storage roots and path rules (the caller passes a real path); images (renderer.hpp).
// Every refusal logs one line naming the file (or "memory") and the reason; nothing here throws or aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/gfx/pixmap.hpp"

namespace engine::gfx {

// Decodes a whole PNG file into straight RGBA8. False (and `out` empty) for a missing, truncated, corrupt or
// oversized file (sides above MAX_SIDE or more than MAX_PIXELS pixels, checked before any allocation).
bool png_load(const std::string& path, pixmap& out);
// The same from bytes in memory; `what` names the source in log lines.
bool png_decode(const uint8_t* data, size_t size, pixmap& out, const char* what = "memory");

// Writes `img` as 8-bit RGBA PNG. zlib level 1 and no row filters by default: painted parts save in about a
// millisecond. The file is written beside `path` and renamed into place, so a failure never leaves a torn file.
bool png_save(const std::string& path, const pixmap& img, int zlib_level = 1);
// The same PNG as bytes in memory, for writers that store it themselves; nullopt (logged) on failure.
std::optional<std::string> png_encode(const pixmap& img, int zlib_level = 1);

}  // namespace engine::gfx
