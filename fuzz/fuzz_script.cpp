// Fuzzes the input script parser.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "app/script.h"

// Passes the raw bytes to parseScript as text; a std::runtime_error is an accepted rejection,
// while other exceptions escape to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        cy::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
