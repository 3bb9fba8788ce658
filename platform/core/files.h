// Reading the files the game is given (scenes, prefabs, settings): only regular files, and
// only up to a size, so a FIFO, a device or a link to /dev/zero is refused instead of read for ever.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace cy {

// The whole file into `out`; false with the reason in `error` (without the file name).
bool readFileCapped(const std::filesystem::path& file, std::size_t maxBytes, std::string& out, std::string& error);

}  // namespace cy
