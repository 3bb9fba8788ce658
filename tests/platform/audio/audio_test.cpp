// The audio system mirrors emitters to OpenAL sources (null backend: no sound card needed).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/audio_system.h"
#include "platform/audio/clips.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

const char* kScene = R"({ "scene": "t", "objects": [
  { "name": "Engine", "components": [ { "type": "SoundEmitter", "clip": "engine", "loop": true, "volume": 0.5 } ] },
  { "name": "Horn", "components": [ { "type": "SoundEmitter", "clip": "horn" } ] },
  { "name": "Camera", "components": [ { "type": "Camera" } ] }
] })";

// The parameter picks the backend: true asks for OpenAL, false for the silent one. The engine owns
// the audio system, so audio and engine are borrowed pointers that last only as long as world.
class AudioTest : public ::testing::TestWithParam<bool> {
protected:
    AudioTest() {
        // Set before the AudioSystem is made, because OpenAL Soft picks its driver from the
        // environment when it starts up.
        setenv("ALSOFT_DRIVERS", "null", 1);
        audio = (*world.engine).addSystem(std::make_unique<AudioSystem>((*world.engine), GetParam()));
        engine = world.find("Engine")->getComponent<SoundEmitter>();
    }
    void frame() { (*world.engine).frame(1.0f / 60); }
    test::TestWorld world{kScene};
    AudioSystem* audio = nullptr;
    SoundEmitter* engine = nullptr;
};

TEST_P(AudioTest, APlayedEmitterGetsAPlayingSourceAndStopStopsIt) {
    // Only the OpenAL run may skip; the silent run has to pass without a device.
    if (GetParam() && !audio->hasDevice()) GTEST_SKIP() << "OpenAL's null backend is not available";
    frame();
    EXPECT_FALSE(audio->voice(*engine).playing);
    engine->play();
    frame();
    auto v = audio->voice(*engine);
    EXPECT_TRUE(v.exists);
    EXPECT_TRUE(v.playing);
    EXPECT_TRUE(v.looping);
    EXPECT_EQ(v.clip, "engine");
    EXPECT_NEAR(v.gain, 0.5f, 1e-4);

    // A change to an emitter that is already playing must reach its source on the next frame, with
    // no second play().
    engine->pitch = 1.5f;
    frame();
    EXPECT_NEAR(audio->voice(*engine).pitch, 1.5f, 1e-4);

    engine->stop();
    frame();
    EXPECT_FALSE(audio->voice(*engine).playing);
}

TEST_P(AudioTest, ADeactivatedEmitterFallsSilent) {
    if (GetParam() && !audio->hasDevice()) GTEST_SKIP() << "OpenAL's null backend is not available";
    engine->play();
    frame();
    world.find("Engine")->setActive(false);
    frame();
    EXPECT_FALSE(audio->voice(*engine).playing);
}

TEST_P(AudioTest, TheListenerFollowsTheGlobalVolume) {
    (*world.engine).setAudioVolume(0.25f);
    // There is no skip here: the listener's gain must read back with either backend, device or
    // not.
    frame();
    EXPECT_NEAR(audio->listenerGain(), 0.25f, 1e-4);
}

TEST_P(AudioTest, ADestroyedEmitterLosesItsSource) {
    if (GetParam() && !audio->hasDevice()) GTEST_SKIP() << "OpenAL's null backend is not available";
    engine->play();
    frame();
    (*world.engine).destroy(*world.find("Engine"));
    frame();
    // This frame runs the system once more after the destroyed emitter has gone, when a stale
    // pointer would be used.
    frame();
    // Nothing dangles: the horn still plays after the engine went.
    auto* horn = world.find("Horn")->getComponent<SoundEmitter>();
    horn->play();
    frame();
    EXPECT_TRUE(audio->voice(*horn).playing);
}

TEST_P(AudioTest, AnEmitterAddedLaterIsHeardBesideOneDestroyedAtOnce) {
    if (GetParam() && !audio->hasDevice()) GTEST_SKIP() << "OpenAL's null backend is not available";
    frame();
    frame();  // the system has looked its emitters up by now
    auto& siren = world.engine->createObject("Siren").addComponent<SoundEmitter>();
    siren.clip = "horn";
    siren.play();
    // Gone is made, played and destroyed between two frames, so the next frame meets a new emitter
    // and a doomed one together. Siren must not lose its voice over it.
    auto& gone = world.engine->createObject("Gone").addComponent<SoundEmitter>();
    gone.clip = "horn";
    gone.play();
    world.engine->destroy(gone.object());
    frame();
    EXPECT_TRUE(audio->voice(siren).playing);
    // Checked again a frame later, once the destruction is over and the emitters may have been
    // looked up anew.
    frame();
    EXPECT_TRUE(audio->voice(siren).playing);
}

TEST_P(AudioTest, OneShotsPlayOnThePoolAndUnknownClipsAreSkipped) {
    if (GetParam() && !audio->hasDevice()) GTEST_SKIP() << "OpenAL's null backend is not available";
    auto* horn = world.find("Horn")->getComponent<SoundEmitter>();
    horn->playOneShot("coupling");
    horn->playOneShot("no-such-clip");  // warned, not played
    frame();
    // Two were queued: OpenAL plays the known clip and drops the other, which leaves 1, while the
    // silent backend plays none.
    EXPECT_EQ(audio->oneShotsPlaying(), GetParam() ? 1 : 0);
    EXPECT_TRUE(horn->takeOneShots().empty()) << "the queue is drained either way";
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "OpenAL" : "Silent"; });

TEST(Clips, EveryClipIsMadeWithItsLengthKnown) {
    test::registerTestTypesOnce();
    auto clips = synthesiseClips();
    EXPECT_GE(clips.size(), 12u);
    for (auto& c : clips) {
        EXPECT_GT(c.seconds(), 0.02f) << c.name;
        EXPECT_LT(c.seconds(), 10.0f) << c.name;
        bool sound = false;
        // One sample beyond 1000 either way is enough, so a clip of near-zero values still counts
        // as silent.
        for (auto s : c.samples) sound |= s > 1000 || s < -1000;
        EXPECT_TRUE(sound) << c.name << " is silent";
    }
}

}  // namespace
}  // namespace cy
