// What is actually heard: OpenAL Soft's wave backend writes the mix to a file.
// Its own executable, since OpenAL reads its configuration once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/audio/audio_system.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

const char* kScene = R"({ "scene": "t", "objects": [
  { "name": "Horn", "components": [ { "type": "SoundEmitter", "clip": "alarm", "loop": true } ] },
  { "name": "Camera", "components": [ { "type": "Camera" } ] }
] })";

// RMS of the 16-bit samples of the file's "data" chunk.
double rms(const std::filesystem::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string all(bytes.begin(), bytes.end());
    std::size_t data = all.find("data");
    if (data == std::string::npos) return 0;
    std::size_t start = data + 8;
    double sum = 0;
    std::size_t n = (bytes.size() - start) / 2;
    for (std::size_t i = 0; i < n; ++i) {
        std::int16_t s;
        std::memcpy(&s, &bytes[start + i * 2], 2);
        sum += double(s) * s;
    }
    return n ? std::sqrt(sum / n) : 0;
}

// OpenAL reads its configuration once per process, so every run writes the same file.
const std::filesystem::path& waveFile() {
    static std::filesystem::path wav = [] {
        auto dir = std::filesystem::temp_directory_path() / ("cy-wave-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "alsoft.conf") << "[general]\nchannels = mono\nsample-type = int16\n[wave]\nfile = "
                                           << (dir / "out.wav").string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
        return dir / "out.wav";
    }();
    return wav;
}

double playFor(float volume, bool play) {
    const auto& wav = waveFile();
    double level = -1;
    {
        test::TestWorld world(kScene);
        auto audio = std::make_unique<AudioSystem>((*world.engine), true);
        if (!audio->hasDevice()) return -1;
        (*world.engine).setAudioVolume(volume);
        auto* e = world.find("Horn")->getComponent<SoundEmitter>();
        if (play) e->play();
        audio->lateFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        audio.reset();  // closing the device finishes the file
        level = rms(wav);
    }
    return level;
}

TEST(WaveOutput, APlayingEmitterIsHeardAndTheGlobalVolumeScalesIt) {
    double loud = playFor(1.0f, true);
    if (loud < 0) GTEST_SKIP() << "OpenAL's wave backend is not available";
    EXPECT_GT(loud, 300.0);
    double quiet = playFor(0.25f, true);
    EXPECT_LT(quiet, loud * 0.5);
    EXPECT_GT(quiet, 10.0);
    double silent = playFor(1.0f, false);
    EXPECT_LT(silent, 5.0) << "nothing played, nothing heard";
    std::filesystem::remove_all(waveFile().parent_path());
}

}  // namespace
}  // namespace cy
