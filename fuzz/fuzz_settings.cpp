// Fuzzes the settings file parser: problems are reported, nothing crashes.
#include <cstdint>
#include <string>

#include "app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cy::parseSettings(std::string(reinterpret_cast<const char*>(data), size), "fuzz.toml");
    return 0;
}
