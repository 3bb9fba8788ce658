// The frame order and lifecycle components rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace cy {
namespace {

// The registry builds recorders from scene text, so none can be handed a log; they all write
// through this pointer instead. While it is null, note() drops the entry.
std::vector<std::string>* journal = nullptr;

class Recorder : public Component {
public:
    std::string id = "r";
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("late"); }
    void fixedUpdate() override { note("fixed"); }
    void onTriggerEnter(const TriggerInfo&) override { note("trigger"); }
    void onDestroy() override { note("destroy"); }
    void note(const std::string& what) {
        if (journal) journal->push_back(id + ":" + what);
    }
    template <class B> static void describe(B& t) { t.field("id", &Recorder::id); }
};

// Holds a reference to another object, as a menu holds the panel it opens.
class Pointer : public Component {
public:
    SceneObject* target = nullptr;
    template <class B> static void describe(B& t) { t.field("target", &Pointer::target); }
};

// The order of the members matters: log is declared before w, so it outlives the world whose
// components write to it. Each test loads a scene, runs frames and compares what take() returns.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types must be registered before a scene that names them is loaded, as the loader finds
        // them by these strings.
        TypeRegistry::global().add<Recorder>("Recorder");
        TypeRegistry::global().add<Pointer>("Pointer");
        journal = &log;
    }
    // Runs before the members are destroyed, so whatever the recorders report while the world is
    // torn down goes nowhere.
    void TearDown() override { journal = nullptr; }
    // Hands over the entries and leaves the log empty, so each call sees only what happened since
    // the one before.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
    test::TestWorld w;
};

TEST_F(FrameTest, LifecycleAndOrderWithinAFrame) {
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "id": "a"}]}]})"));
    EXPECT_EQ(take(), (std::vector<std::string>{"a:awake", "a:enable"}));
    w.engine->frame(0.02f);  // one physics step
    // Creation calls came with the load, but start waits for the first frame and runs ahead of
    // that frame's physics step. It does not come again in the next frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"a:start", "a:fixed", "a:update", "a:late"}));
    w.engine->frame(0.01f);  // not enough for a step
    EXPECT_EQ(take(), (std::vector<std::string>{"a:update", "a:late"}));
}

// Creation order is the scene file's, depth first: a parent, then each child with its own
// children, in the order written (what later siblings draw over and update after).
TEST_F(FrameTest, ObjectsRunInTheScenesOrderDepthFirst) {
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "P", "components": [{"type": "Recorder", "id": "p"}], "children": [
            {"name": "C1", "components": [{"type": "Recorder", "id": "c1"}],
             "children": [{"name": "G", "components": [{"type": "Recorder", "id": "c1g"}]}]},
            {"name": "C2", "components": [{"type": "Recorder", "id": "c2"}]}]},
        {"name": "Q", "components": [{"type": "Recorder", "id": "q"}]}]})"));
    take();
    // A frame too short for a physics step is enough, since only the updates are compared.
    w.engine->frame(0.01f);
    std::vector<std::string> updates;
    for (const std::string& e : take())
        if (e.ends_with(":update")) updates.push_back(e.substr(0, e.find(':')));
    EXPECT_EQ(updates, (std::vector<std::string>{"p", "c1", "c1g", "c2", "q"}));
}

TEST_F(FrameTest, PhysicsStepsFollowScaledTime) {
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})"));
    auto fixedCount = [&] {
        auto l = take();
        return std::count(l.begin(), l.end(), "r:fixed");
    };
    // Gets start and the first step out of the way, so the counts below begin with no time left
    // over.
    w.engine->frame(0.02f);
    take();
    w.engine->frame(0.1f);
    // Steps are 0.02 s long, so 0.1 s holds 5 of them.
    EXPECT_EQ(fixedCount(), 5);
    w.engine->frame(5.0f);  // a long hitch is cut to 1/3 s
    // A third of a second holds 16 whole steps, 0.32 s, and about 0.013 s is carried over.
    EXPECT_EQ(fixedCount(), 16);
    w.engine->clock().timeScale = 0;
    w.engine->frame(0.1f);
    EXPECT_EQ(fixedCount(), 0);
    EXPECT_FLOAT_EQ(w.engine->clock().deltaTime, 0);
    w.engine->clock().timeScale = 2;
    w.engine->frame(0.1f);
    // Doubled time makes 0.2 s of the frame; with the 0.013 s carried over that is about 0.213 s,
    // still 10 steps.
    EXPECT_EQ(fixedCount(), 10);
}

TEST_F(FrameTest, InactiveAndDisabledComponents) {
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "Off", "active": false, "components": [{"type": "Recorder", "id": "off"}]},
        {"name": "Dis", "components": [{"type": "Recorder", "id": "dis", "enabled": false}]}]})"));
    // Created inactive: no creation call until activated; disabled: created, but no set-up.
    EXPECT_EQ(take(), (std::vector<std::string>{"dis:awake"}));
    // Neither object may report anything here: one is inactive, the other has its only component
    // disabled.
    w.frames(2);
    EXPECT_TRUE(take().empty());
    // Trigger reports still reach a disabled component.
    w.find("Dis")->sendTriggerEnter({});
    EXPECT_EQ(take(), (std::vector<std::string>{"dis:trigger"}));
    // Activation makes the creation calls at once, outside any frame; start still waits for the
    // next one.
    w.find("Off")->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"off:awake", "off:enable"}));
    w.frames(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"off:start", "off:fixed", "off:update", "off:late"}));
}

TEST_F(FrameTest, ObjectsCreatedDuringAFrameAreSetUpBeforeItEnds) {
    ASSERT_TRUE(w.load("s", R"({"objects": []})"));
    class Spawner : public Component {
    public:
        void update() override {
            // Without this guard, every frame would add another child.
            if (done) return;
            done = true;
            object().createChild("Child").addComponent<Recorder>().id = "child";
        }
        bool done = false;
    };
    w.engine->createObject("S").addComponent<Spawner>();
    w.frames(1);
    auto l = take();
    // Only one frame has run, so finding start here proves that a child made in the middle of
    // update is not left until the next frame.
    EXPECT_NE(std::find(l.begin(), l.end(), "child:start"), l.end());
}

TEST_F(FrameTest, RoutinesWaitScaledTimeAndStop) {
    ASSERT_TRUE(w.load("s", R"({"objects": []})"));
    class Waiter : public Component {
    public:
        std::vector<std::string> steps;
        // Each step is noted as the routine gets past a wait, so the length of steps tells which
        // wait it is standing at.
        Routine wait() {
            steps.push_back("begin");
            co_await WaitSeconds{1};
            steps.push_back("after 1 s");
            co_await WaitEndOfFrame{};
            steps.push_back("end of frame");
            co_await WaitFrame{};
            steps.push_back("next frame");
        }
        // Never returns by itself; it ends only when it is stopped from outside.
        Routine forever() {
            for (;;) {
                ++ticks;
                co_await WaitFrame{};
            }
        }
        int ticks = 0;
    };
    auto& c = w.engine->createObject("W").addComponent<Waiter>();
    // The name is the handle: routineRunning and stopRoutine find the routine by it.
    c.startRoutine("wait", c.wait());
    EXPECT_EQ(c.steps.size(), 1u);  // runs at once up to the first wait
    w.run(0.98f);
    EXPECT_EQ(c.steps.size(), 1u);
    w.engine->clock().timeScale = 0;  // paused: the wait stands still
    w.frames(100);
    EXPECT_EQ(c.steps.size(), 1u);
    w.engine->clock().timeScale = 1;
    // The 0.98 s served before the pause still counts. The wait has to end in the second of these
    // frames: had it ended in the first, "next frame" would already be a fourth step.
    w.frames(2);
    EXPECT_EQ(c.steps.size(), 3u);  // after 1 s, and the end of that frame
    w.frames(1);
    EXPECT_EQ(c.steps.back(), "next frame");
    EXPECT_FALSE(c.routineRunning("wait"));

    c.startRoutine("tick", c.forever());
    w.frames(3);
    c.stopRoutine("tick");
    // Read after the stop, so that one more tick in the frames below shows up as a difference.
    int at = c.ticks;
    w.frames(3);
    EXPECT_EQ(c.ticks, at);
    // Deactivating the object stops its routines.
    c.startRoutine("tick", c.forever());
    c.object().setActive(false);
    at = c.ticks;
    w.frames(3);
    EXPECT_EQ(c.ticks, at);
}

TEST_F(FrameTest, DelayedCallsFireOnceAndCancel) {
    ASSERT_TRUE(w.load("s", R"({"objects": []})"));
    auto& o = w.engine->createObject("D");
    auto& c = o.addComponent<Recorder>();
    int fired = 0;
    c.invoke("a", 0.5f, [&] { ++fired; });
    // Adds 10 where the other adds 1, so the total tells them apart: 1 is the first call alone, 11
    // is both, 2 is the first one repeated.
    c.invoke("b", 0.5f, [&] { fired += 10; });
    EXPECT_TRUE(c.isInvoking("a"));
    c.cancelInvoke("b");
    w.run(0.4f);
    EXPECT_EQ(fired, 0);
    // Makes 0.6 s in all, past the 0.5 s delay that the 0.4 s before fell short of.
    w.run(0.2f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(c.isInvoking("a"));
}

TEST_F(FrameTest, DestroyedObjectsLeaveNoDanglingReferences) {
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "Holder", "components": [{"type": "Pointer", "target": "Target"}]},
        {"name": "Target", "children": [{"name": "Kid", "components": [{"type": "Recorder", "id": "kid"}]}]}]})"));
    auto* holder = w.component<Pointer>("Holder");
    // Holder comes before Target in the scene text, so references must be resolved after the
    // objects they name have been made.
    ASSERT_NE(holder->target, nullptr);
    w.frames(1);
    take();
    // The object can't be found from this moment on, but pointers to it are checked only after a
    // frame has run. Its children go with it, and their components still get their destroy call.
    w.engine->destroy(*w.find("Target"));
    EXPECT_EQ(w.find("Target"), nullptr);
    w.frames(1);
    EXPECT_EQ(holder->target, nullptr);
    auto l = take();
    EXPECT_NE(std::find(l.begin(), l.end(), "kid:destroy"), l.end());
}

TEST_F(FrameTest, PersistentObjectsSurviveSceneLoads) {
    // Only makes the scene's text known under this name; the loadScene call below is what switches
    // to it.
    w.scene("next", R"({"objects": [{"name": "Fresh", "tag": "Manager"}]})");
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "Keeper", "persistent": true, "tag": "Keep", "components": [{"type": "Recorder", "id": "keep"}]},
        {"name": "Gone", "components": [{"type": "Recorder", "id": "gone"}]}]})"));
    w.frames(1);
    take();
    ASSERT_TRUE(w.engine->loadScene("next"));
    // The switch is judged after a full frame, by when the old scene's objects must have had their
    // destroy calls.
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "next");
    EXPECT_NE(w.find("Keeper"), nullptr);
    EXPECT_EQ(w.find("Gone"), nullptr);
    EXPECT_NE(w.engine->findWithTag("Keep"), nullptr);
    EXPECT_NE(w.engine->findWithTag("Manager"), nullptr);
    // Counts components instead of objects: the one left is the keeper's, so the destroyed
    // recorder is no longer listed either.
    EXPECT_EQ(w.engine->findComponents<Recorder>().size(), 1u);
    auto l = take();
    EXPECT_NE(std::find(l.begin(), l.end(), "gone:destroy"), l.end());
    EXPECT_EQ(std::find(l.begin(), l.end(), "keep:destroy"), l.end());
}

TEST_F(FrameTest, MissingSceneAtRunTimeStaysPut) {
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "A"}]})"));
    EXPECT_FALSE(w.engine->loadScene("nowhere"));
    // A name with path parts fails just as an unknown one does, and the running scene stays
    // loaded.
    EXPECT_FALSE(w.engine->loadScene("../../etc/passwd"));
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "s");
    EXPECT_TRUE(w.log().contains("no scene named \"nowhere\""));
}

TEST_F(FrameTest, OnlyPlainLinksOpen) {
    ASSERT_TRUE(w.load("s", R"({"objects": []})"));
    std::vector<std::string> opened;
    // Stands in for the platform's opener and keeps what it is given, so the test shows which
    // links got through and starts nothing.
    w.engine->setUrlOpener([&](const std::string& u) { opened.push_back(u); return true; });
    EXPECT_TRUE(w.engine->openURL("market://details?id=com.example.game"));
    EXPECT_TRUE(w.engine->openURL("https://example.com/page"));
    // Covers other schemes, plain http, a space inside the address, a market link with nothing
    // after the colon, and text that is no link at all.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.com/a b", "market:", "; rm -rf ~",
                            "http://plain.example.com"})
        EXPECT_FALSE(w.engine->openURL(bad)) << bad;
    // Still the two good links: the refused ones must return false without ever reaching the
    // opener.
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace cy
