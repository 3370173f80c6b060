#pragma once
// Shared by the fuzz targets: each input is written where the real loader looks for it, so the
// targets exercise the same code the game runs on its files, with the log captured, not printed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// A private folder for the process (removed at exit), laid out as an assets root.
const std::filesystem::path& workFolder();
// Writes the input to workFolder()/relative and returns the full path.
std::filesystem::path writeInput(const std::string& relative, const std::uint8_t* data, std::size_t size);
// Registers every component and asset type of the game once.
void registerTypesOnce();

}  // namespace fuzz
