// SoundEmitter: plays a named clip (clips are made in code at start-up).
// The component keeps the playing state; the audio system mirrors it to the
// device, and headless the state alone is what the game sees.
#pragma once

#include <string>

#include "platform/core/reflect.h"

namespace cy {

class SoundEmitter : public Component {
public:
    std::string clip;
    float volume = 1;        // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0;  // 0: two-dimensional, 1: positional
    float minDistance = 1, maxDistance = 60;  // m

    void play();
    void stop();
    void playOneShot(const std::string& oneShotClip, float volumeScale = 1);
    bool isPlaying() const;

    void awake() override;
    void onDisable() override;

    // For the audio system.
    std::uint64_t playCount() const { return plays_; }
    struct OneShot { std::string clip; float volume; };
    std::vector<OneShot> takeOneShots() { return std::move(oneShots_); }

    template <class B> static void describe(B& t) {
        t.field("clip", &SoundEmitter::clip)
            .field("volume", &SoundEmitter::volume, {.min = 0, .max = 1})
            .field("pitch", &SoundEmitter::pitch, {.min = -3, .max = 3})
            .field("loop", &SoundEmitter::loop)
            .field("playOnAwake", &SoundEmitter::playOnAwake)
            .field("spatialBlend", &SoundEmitter::spatialBlend, {.min = 0, .max = 1})
            .field("minDistance", &SoundEmitter::minDistance, {.unit = "m"})
            .field("maxDistance", &SoundEmitter::maxDistance, {.unit = "m"});
        t.op("Play", &SoundEmitter::play).op("Stop", &SoundEmitter::stop);
    }

private:
    bool playing_ = false;
    float startedAt_ = 0;
    std::uint64_t plays_ = 0;
    std::vector<OneShot> oneShots_;
};

// Clip lengths in seconds, filled by the audio layer; unknown clips count as 1 s.
float clipLength(const std::string& clip);
void setClipLength(const std::string& clip, float seconds);

void registerAudioTypes();

}  // namespace cy
