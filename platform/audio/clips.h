// The game's sound clips, synthesised at start-up: mono 16-bit samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cy {

struct ClipData {
    std::string name;
    int sampleRate = 22050;
    float length = 0;  // seconds
    std::vector<std::int16_t> samples;  // empty when only the lengths were asked for
    float seconds() const { return length; }
};

// "engine", "starter", "engine-stop", "horn", "hydraulic", "indicator",
// "suspension", "suspension-stop", "coupling", "door", "alarm", "success",
// "fail", "coin", "click", "menu-music".
std::vector<ClipData> synthesiseClips(bool withSamples = true);

}  // namespace cy
