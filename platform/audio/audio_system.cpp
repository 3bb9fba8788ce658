/*
 * Plays the emitters' sounds through OpenAL, or only tracks them when there is no device. The
 * constructor builds one buffer per clip and a fixed pool of one-shot sources. Each lateFrame then
 * updates the listener, compares every live emitter with the voice remembered for it, and starts,
 * stops or adjusts that voice's source. A null device_ marks silent mode, so each OpenAL call has
 * to stay behind a check of it or work from a container that is empty then.
 */
#include "platform/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clips.h"
#include "platform/render/render_components.h"

namespace cy {

namespace {
constexpr int kOneShotSources = 16;

Vec3 worldPosition(const SceneObject& o) { return o.node().position(); }

// OpenAL is right-handed like GL: the same z mirror as the renderer.
void alVec(ALuint src, ALenum what, Vec3 v) { alSource3f(src, what, v.x, v.y, -v.z); }
}  // namespace

AudioSystem::AudioSystem(Engine& engine, bool openDevice) : engine_(engine) {
    // The silent backend needs only the clips' lengths (emitters time themselves by them).
    for (const ClipData& c : synthesiseClips(false)) setClipLength(c.name, c.seconds());
    if (!openDevice) return;
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        engine_.log().info("audio: no sound device, running silent");
        return;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        // The context goes before its device, and device_ is still null here, so the destructor
        // has nothing to release.
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        engine_.log().info("audio: the sound device would not start, running silent");
        return;
    }
    device_ = dev;
    context_ = ctx;
    // Gain falls in a straight line between the reference and maximum distances: with 1 and 11, a
    // source 6 away plays at half gain.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    for (const ClipData& c : synthesiseClips(true)) {
        ALuint b = 0;
        alGenBuffers(1, &b);
        // The size is in bytes, two per 16-bit sample. Mono matters because OpenAL does not
        // position stereo buffers.
        alBufferData(b, AL_FORMAT_MONO16, c.samples.data(), static_cast<ALsizei>(c.samples.size() * 2), c.sampleRate);
        buffers_[c.name] = b;
    }
    oneShots_.resize(kOneShotSources);
    alGenSources(kOneShotSources, oneShots_.data());
}

AudioSystem::~AudioSystem() {
    if (!device_) return;
    // Sources are deleted first, because OpenAL refuses to delete a buffer still attached to one.
    for (auto& [e, v] : voices_) alDeleteSources(1, &v.source);
    alDeleteSources(static_cast<ALsizei>(oneShots_.size()), oneShots_.data());
    for (auto& [n, b] : buffers_) alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

unsigned AudioSystem::buffer(const std::string& clip) {
    auto it = buffers_.find(clip);
    if (it != buffers_.end()) return it->second;
    engine_.log().warning("audio: unknown clip \"" + clip + "\"");
    buffers_[clip] = 0;  // warned once
    return 0;
}

void AudioSystem::place(unsigned src, const SoundEmitter& e, float gain) {
    // The blend acts as a switch rather than a mix: 0.4 plays flat, 0.5 is fully positional.
    bool positional = e.spatialBlend >= 0.5f;
    alSourcef(src, AL_GAIN, gain);
    alSourcei(src, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    if (positional) {
        alVec(src, AL_POSITION, worldPosition(e.object()));
        alSourcef(src, AL_REFERENCE_DISTANCE, std::max(0.01f, e.minDistance));
        // Keeps the maximum beyond the minimum, so the linear falloff never divides by a zero
        // range.
        alSourcef(src, AL_MAX_DISTANCE, std::max(e.minDistance + 0.01f, e.maxDistance));
        alSourcef(src, AL_ROLLOFF_FACTOR, 1);
    } else {
        // A relative source at the origin sits on the listener, so camera movement does not affect
        // it.
        alSource3f(src, AL_POSITION, 0, 0, 0);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0);
    }
}

void AudioSystem::lateFrame() {
    listenerGain_ = engine_.audioVolume();
    if (device_) {
        alListenerf(AL_GAIN, listenerGain_);
        if (Camera* cam = renderingCamera(engine_)) {
            const Node& n = cam->node();
            Vec3 p = n.position(), f = n.forward(), u = n.up();
            alListener3f(AL_POSITION, p.x, p.y, -p.z);
            // OpenAL expects the forward vector followed by the up vector, both with z mirrored
            // like the positions.
            float ori[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
            alListenerfv(AL_ORIENTATION, ori);
        }
    }

    if (emittersVersion_ != engine_.liveVersion()) {
        emitters_ = engine_.findComponents<SoundEmitter>(true);
        emittersVersion_ = engine_.liveVersion();
    }
    for (SoundEmitter* e : emitters_) {
        if (e->destroyed()) continue;
        auto oneShots = e->takeOneShots();
        bool playing = e->isPlaying() && e->isActiveAndEnabled();
        auto it = voices_.find(e);
        if (it == voices_.end()) {
            // An emitter gets a voice, and with it an OpenAL source, only once it has something to
            // play.
            if (!playing && oneShots.empty()) continue;
            Voice v;
            if (device_) alGenSources(1, &v.source);
            it = voices_.emplace(e, v).first;
        }
        Voice& v = it->second;
        // OpenAL needs a positive pitch, so the sign is dropped and zero is raised: -0.5 plays
        // forwards at 0.5, 0 at 0.01.
        float pitch = std::fabs(e->pitch) < 0.01f ? 0.01f : std::fabs(e->pitch);
        // The play count catches an emitter that was played again while already playing, which the
        // playing flag alone would miss.
        bool restart = playing && (!v.playing || v.playCount != e->playCount() || v.clip != e->clip);
        if (device_) {
            place(v.source, *e, clamp01(e->volume));
            alSourcef(v.source, AL_PITCH, std::min(pitch, 4.0f));
            alSourcei(v.source, AL_LOOPING, e->loop ? AL_TRUE : AL_FALSE);
            if (restart) {
                // A source must be stopped before its buffer can be changed.
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer(e->clip)));
                alSourcePlay(v.source);
            } else if (!playing && v.playing) {
                alSourceStop(v.source);
            }
            for (auto& shot : oneShots) {
                ALuint b = buffer(shot.clip);
                // Shots of an inactive emitter are dropped here, not kept for a later frame.
                if (!b || !e->isActiveAndEnabled()) continue;
                // A free pooled source, else the one that started longest ago.
                ALuint pick = oneShots_.front();
                for (ALuint s : oneShots_) {
                    ALint st = 0;
                    alGetSourcei(s, AL_SOURCE_STATE, &st);
                    if (st != AL_PLAYING) { pick = s; break; }
                }
                // Moving the chosen source to the back keeps the pool in order of starting. With
                // A, B, C all busy, A is taken and the order becomes B, C, A, so B is next.
                std::rotate(oneShots_.begin(), std::find(oneShots_.begin(), oneShots_.end(), pick) + 1, oneShots_.end());
                alSourceStop(pick);
                place(pick, *e, clamp01(e->volume * shot.volume));
                alSourcef(pick, AL_PITCH, std::min(pitch, 4.0f));
                alSourcei(pick, AL_LOOPING, AL_FALSE);
                alSourcei(pick, AL_BUFFER, static_cast<ALint>(b));
                alSourcePlay(pick);
            }
        }
        // Recorded after the comparison above, and in silent mode too, so that voice() can report
        // the state without a device.
        v.playing = playing;
        v.playCount = e->playCount();
        v.clip = e->clip;
    }
}

void AudioSystem::sceneUnloading(Scene&) {
    // Pooled shots belong to no voice, so destroying their emitter does not stop them; they are
    // silenced here.
    if (device_)
        for (ALuint s : oneShots_) alSourceStop(s);
}

void AudioSystem::componentDestroyed(Component& c) {
    // Other component types cast to null, which is never a key in voices_, so they fall out at the
    // next line.
    auto it = voices_.find(static_cast<const SoundEmitter*>(dynamic_cast<SoundEmitter*>(&c)));
    if (it == voices_.end()) return;
    if (device_) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
    }
    voices_.erase(it);
}

AudioSystem::VoiceState AudioSystem::voice(const SoundEmitter& e) const {
    VoiceState s;
    auto it = voices_.find(&e);
    if (it == voices_.end()) return s;
    s.exists = true;
    s.clip = it->second.clip;
    // Without a device the answer comes from the emitter itself, so volume and pitch appear here
    // without the limits applied for OpenAL.
    if (!device_) {
        s.playing = it->second.playing;
        s.looping = e.loop;
        s.gain = e.volume;
        s.pitch = e.pitch;
        return s;
    }
    ALuint src = it->second.source;
    ALint st = 0, loop = 0;
    alGetSourcei(src, AL_SOURCE_STATE, &st);
    alGetSourcei(src, AL_LOOPING, &loop);
    alGetSourcef(src, AL_GAIN, &s.gain);
    alGetSourcef(src, AL_PITCH, &s.pitch);
    s.playing = st == AL_PLAYING;
    s.looping = loop == AL_TRUE;
    return s;
}

float AudioSystem::listenerGain() const {
    if (!device_) return listenerGain_;
    float g = 0;
    alGetListenerf(AL_GAIN, &g);
    return g;
}

int AudioSystem::oneShotsPlaying() const {
    int n = 0;
    // The pool is empty in silent mode, so the count is 0 without touching OpenAL.
    for (ALuint s : oneShots_) {
        ALint st = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &st);
        n += st == AL_PLAYING;
    }
    return n;
}

}  // namespace cy
