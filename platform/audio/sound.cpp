/*
 * Tracks what an emitter plays and since when, without touching a device. Nothing clears the
 * playing flag when a clip runs out; isPlaying() works that out on demand from real time and a
 * shared table of clip lengths.
 */
#include "platform/audio/sound.h"

#include <map>

#include "platform/core/engine.h"

namespace cy {

namespace {
std::map<std::string, float>& lengths() {
    static std::map<std::string, float> m;
    return m;
}
}  // namespace

float clipLength(const std::string& clip) {
    auto it = lengths().find(clip);
    return it == lengths().end() ? 1.0f : it->second;
}

void setClipLength(const std::string& clip, float seconds) { lengths()[clip] = seconds; }

void SoundEmitter::awake() {
    if (playOnAwake) play();
}

void SoundEmitter::play() {
    playing_ = true;
    startedAt_ = engine().clock().realtime;
    ++plays_;
}

void SoundEmitter::stop() { playing_ = false; }

void SoundEmitter::onDisable() { playing_ = false; }

void SoundEmitter::playOneShot(const std::string& c, float volumeScale) {
    if (c.empty()) return;
    oneShots_.push_back({c, volumeScale});
    // At the limit the oldest request goes, so the newest 32 remain.
    if (oneShots_.size() > 32) oneShots_.erase(oneShots_.begin());  // nobody is draining them
}

bool SoundEmitter::isPlaying() const {
    if (!playing_ || clip.empty()) return false;
    if (loop) return true;
    // Speed is the size of the pitch, with 0 counted as 1: a 1.2 s clip at pitch -2 plays for 0.6
    // s.
    float p = pitch == 0 ? 1 : (pitch < 0 ? -pitch : pitch);
    return engine().clock().realtime - startedAt_ < clipLength(clip) / p;
}

void registerAudioTypes() { TypeRegistry::global().add<SoundEmitter>("SoundEmitter"); }

}  // namespace cy
