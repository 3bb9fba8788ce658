// AudioSystem: mirrors every SoundEmitter to an OpenAL source each frame,
// with the listener at the rendering camera and the engine's global volume.
// With no device (or when asked to be silent) it keeps the same bookkeeping
// and plays nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/engine.h"

namespace cy {

class AudioSystem : public EngineSystem {
public:
    // `openDevice` false: the silent backend (headless runs).
    AudioSystem(Engine& engine, bool openDevice);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool hasDevice() const { return device_ != nullptr; }

    void lateFrame() override;
    void sceneUnloading(Scene&) override;
    void componentDestroyed(Component& c) override;

    // What a mirrored emitter looks like on the device (tests, tools).
    struct VoiceState {
        bool exists = false, playing = false, looping = false;
        float gain = 0, pitch = 0;
        std::string clip;
    };
    VoiceState voice(const SoundEmitter& e) const;
    float listenerGain() const;
    int oneShotsPlaying() const;

private:
    struct Voice {
        unsigned source = 0;
        std::uint64_t playCount = 0;
        std::string clip;
        bool playing = false;  // as we last told the device
    };
    unsigned buffer(const std::string& clip);
    void place(unsigned source, const SoundEmitter& e, float gain);

    Engine& engine_;
    void* device_ = nullptr;
    void* context_ = nullptr;
    std::map<std::string, unsigned> buffers_;
    std::unordered_map<const SoundEmitter*, Voice> voices_;
    // Every emitter in the world, looked up again only when the world's components change.
    std::vector<SoundEmitter*> emitters_;
    std::uint64_t emittersVersion_ = ~std::uint64_t(0);
    std::vector<unsigned> oneShots_;  // a small pool of sources for playOneShot
    float listenerGain_ = 1;
};

}  // namespace cy
