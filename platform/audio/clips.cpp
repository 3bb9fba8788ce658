/*
 * Builds the game's sound clips from formulas: each clip is a lambda that gives one sample value
 * for a time t, and make() steps it through the clip and stores the results as 16-bit values.
 * Without samples the lambdas are never called, so only names and lengths come out. The clips are
 * built in list order and draw on one noise generator, and two of them share a filter value.
 * Moving, adding or resizing a noisy clip therefore changes the noise in those after it.
 */
#include "platform/audio/clips.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace cy {

namespace {

constexpr int kRate = 22050;
constexpr float kTau = 6.28318530718f;

// Repeatable noise: a linear congruential step that wraps at 32 bits, started from a fixed seed,
// so each run gives the same clips. The top 24 bits divided by 2^23 and less 1 land in -1 up to
// just under 1; the low 8 bits are dropped because they repeat soonest.
struct Noise {
    std::uint32_t s = 12345;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
    }
};

ClipData make(bool withSamples, const std::string& name, float seconds, const std::function<float(float, int)>& f) {
    ClipData c;
    c.name = name;
    int n = static_cast<int>(seconds * kRate);
    // The length comes from the whole sample count, not the request: 0.35 s asks for 7717.5
    // samples, gets 7717 and reports about 0.34998 s.
    c.length = static_cast<float>(n) / kRate;
    if (!withSamples) return c;
    c.samples.resize(n);
    for (int i = 0; i < n; ++i) {
        // Clamping comes before the cast because a float outside the 16-bit range has no defined
        // conversion; full level is 32000, a little under the type's limit.
        float v = std::clamp(f(static_cast<float>(i) / kRate, i), -1.0f, 1.0f);
        c.samples[i] = static_cast<std::int16_t>(v * 32000);
    }
    return c;
}

// Straight rise over the attack, then a straight fall to 0 at length. With attack 0.05 and length
// 0.6, t = 0.325 gives 1 - 0.275 / 0.55 = 0.5. The 1e-4 floor avoids dividing by zero when attack
// equals length.
float env(float t, float attack, float length) {
    if (t < attack) return t / attack;
    return std::max(0.0f, 1 - (t - attack) / std::max(1e-4f, length - attack));
}

// A diesel rumble: firing pulses with harmonics; whole cycles so it loops cleanly.
float engineTone(float t, float hz, Noise& n) {
    float ph = t * hz;
    float v = 0.5f * std::sin(kTau * ph) + 0.3f * std::sin(kTau * 2 * ph) + 0.15f * std::sin(kTau * 3 * ph + 0.5f);
    // Runs at half the base rate, and the sixth power narrows each swell to a short peak: 15 peaks
    // a second at 30 Hz, still a whole number in a 1 s loop.
    float pulse = std::pow(0.5f + 0.5f * std::sin(kTau * ph * 0.5f), 6.0f);
    return 0.6f * v * (0.6f + 0.4f * pulse) + 0.05f * n.next();
}

float note(float t, float hz) { return std::sin(kTau * hz * t) + 0.3f * std::sin(kTau * 2 * hz * t); }

}  // namespace

std::vector<ClipData> synthesiseClips(bool withSamples) {
    std::vector<ClipData> out;
    Noise nz;
    out.push_back(make(withSamples, "engine", 1.0f, [&](float t, int) { return engineTone(t, 30, nz) * 0.8f; }));
    out.push_back(make(withSamples, "starter", 1.2f, [&](float t, int) {
        float crank = 0.5f + 0.5f * std::sin(kTau * 9 * t);
        float whirr = std::sin(kTau * (180 + 40 * crank) * t) * 0.25f;
        // The engine joins in at 0.8 s and reaches full level at 1.0 s, over the cranking.
        float catchOn = t > 0.8f ? engineTone(t, 30, nz) * std::min(1.0f, (t - 0.8f) * 5) : 0;
        return (whirr * crank + catchOn) * 0.8f * std::min(1.0f, (1.2f - t) * 10);
    }));
    out.push_back(make(withSamples, "engine-stop", 0.8f, [&](float t, int) {
        // Since hz is multiplied by t again, the phase is 30t - 20t², so the pitch heard falls as
        // 30 - 40t and reaches zero at 0.75 s, just before the clip ends.
        return engineTone(t, 30 - 20 * t, nz) * (1 - t / 0.8f) * 0.8f;
    }));
    out.push_back(make(withSamples, "horn", 0.8f, [&](float t, int) {
        float v = 0;
        for (float hz : {370.0f, 466.0f})
            for (int h = 1; h <= 5; ++h) v += std::sin(kTau * hz * h * t) / h;
        // Five harmonics add up to at most 2.28 for each tone, 4.57 for both, which 0.22 brings to
        // about 1. The ramps take 25 ms at each end to avoid clicks.
        return 0.22f * v * std::min(1.0f, t * 40) * std::min(1.0f, (0.8f - t) * 40);
    }));
    // Low-pass state kept from one sample to the next; "suspension" carries on from the value
    // "hydraulic" leaves here.
    float lp = 0;
    out.push_back(make(withSamples, "hydraulic", 1.0f, [&](float t, int) {
        lp += (nz.next() - lp) * 0.08f;
        return 0.5f * lp * 3 + 0.08f * std::sin(kTau * 220 * t) + 0.04f * std::sin(kTau * 440 * t);
    }));
    out.push_back(make(withSamples, "indicator", 0.12f, [&](float t, int) {
        return std::exp(-t * 60) * (0.8f * std::sin(kTau * 1800 * t) + 0.4f * nz.next());
    }));
    out.push_back(make(withSamples, "suspension", 0.6f, [&](float t, int) {
        lp += (nz.next() - lp) * 0.15f;
        return lp * 2.5f * env(t, 0.05f, 0.6f) + 0.15f * std::sin(kTau * 120 * t) * env(t, 0.05f, 0.6f);
    }));
    out.push_back(make(withSamples, "suspension-stop", 0.35f, [&](float t, int) {
        return std::exp(-t * 14) * (0.7f * std::sin(kTau * 70 * t) + 0.3f * nz.next());
    }));
    out.push_back(make(withSamples, "coupling", 0.45f, [&](float t, int) {
        float v = std::exp(-t * 18) * (std::sin(kTau * 520 * t) + 0.7f * std::sin(kTau * 1310 * t) + 0.5f * nz.next());
        float second = t > 0.12f ? std::exp(-(t - 0.12f) * 22) * std::sin(kTau * 760 * t) * 0.6f : 0;
        return 0.5f * (v + second);
    }));
    out.push_back(make(withSamples, "door", 0.5f, [&](float t, int) {
        float thud = std::exp(-t * 16) * std::sin(kTau * 90 * t);
        float latch = t > 0.05f ? std::exp(-(t - 0.05f) * 50) * nz.next() * 0.5f : 0;
        return 0.8f * thud + latch;
    }));
    out.push_back(make(withSamples, "alarm", 1.0f, [&](float t, int) {
        // Both tones complete whole cycles in their half second (440 and 330), so neither the
        // switch nor the loop point breaks the wave.
        float hz = t < 0.5f ? 880 : 660;
        return 0.35f * (std::sin(kTau * hz * t) > 0 ? 1.0f : -1.0f) * 0.6f;
    }));
    out.push_back(make(withSamples, "success", 1.2f, [&](float t, int) {
        const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
        // The last note holds once the steps run out: t = 0.5 gives index 3 and lt = 0.05. Its
        // slower decay lets it ring through the remaining 0.75 s.
        int i = std::min(3, static_cast<int>(t / 0.15f));
        float lt = t - i * 0.15f;
        return 0.3f * note(t, notes[i]) * std::exp(-lt * (i == 3 ? 3.0f : 8.0f));
    }));
    out.push_back(make(withSamples, "fail", 1.2f, [&](float t, int) {
        const float notes[3] = {392.0f, 349.23f, 261.63f};
        int i = std::min(2, static_cast<int>(t / 0.3f));
        float lt = t - i * 0.3f;
        return 0.3f * note(t, notes[i]) * std::exp(-lt * (i == 2 ? 2.5f : 5.0f));
    }));
    out.push_back(make(withSamples, "coin", 0.35f, [&](float t, int) {
        float hz = t < 0.08f ? 988 : 1319;
        return 0.3f * std::sin(kTau * hz * t) * std::exp(-t * 9);
    }));
    out.push_back(make(withSamples, "click", 0.06f, [&](float t, int) { return std::exp(-t * 120) * 0.6f * std::sin(kTau * 1200 * t); }));
    // Eight bars of soft chords and a plucked line, looping.
    out.push_back(make(withSamples, "menu-music", 8.0f, [&](float t, int) {
        const float roots[4] = {261.63f, 220.0f, 174.61f, 196.0f};  // C, Am, F, G
        int bar = static_cast<int>(t / 2) % 4;
        float bt = std::fmod(t, 2.0f), r = roots[bar];
        float pad = 0;
        for (float m : {1.0f, 1.25f, 1.5f}) pad += std::sin(kTau * r * m * 0.5f * t);
        // Each chord fades in and out over 0.25 s, so the jump in phase at a chord change, and at
        // the loop point, falls in silence.
        pad *= 0.06f * std::min(1.0f, bt * 4) * std::min(1.0f, (2 - bt) * 4);
        float beat = std::fmod(t, 0.25f);
        const float steps[8] = {1, 1.5f, 2, 1.5f, 1.25f, 1.5f, 2, 2.5f};
        // A new pluck every 0.25 s. At t = 2.6 the root is 220 and the step index is 10 % 8 = 2,
        // so it sounds at 440 Hz.
        float pl = 0.08f * std::sin(kTau * r * steps[static_cast<int>(t / 0.25f) % 8] * t) * std::exp(-beat * 10);
        return pad + pl;
    }));
    return out;
}

}  // namespace cy
