// A truck crane built in code: the control, its panel, key bindings, engine
// sound, switchboard, hook and boom-head bodies, outriggers and cables, on a
// headless engine with physics.
#pragma once

#include <gtest/gtest.h>

#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "controls/key_controller.h"
#include "crane/props.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "tests/support/crane_panel.h"
#include "tests/support/test_world.h"
#include "vehicles/car_controller.h"
#include "vehicles/switchboard.h"

namespace cy::test {

// Compares by straight-line distance, so eps is an absolute tolerance in world units and not one
// per axis. The default of 1e-4 is far below a single 0.02 step, so a motion that is one frame
// short or long still fails.
inline bool near(Vec3 a, Vec3 b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }

// Fixture that leaves a crane at rest with its hook stowed. Googletest builds a new one for each
// test, so nothing carries over between tests. The pointers refer to objects inside w and must not
// be used after it is gone.
class CraneRig : public ::testing::Test {
protected:
    // Frame time in seconds. With the speeds set to 1 below, one frame moves a part by 0.02, and
    // the tests write their expected values as frames times speed times kDt.
    static constexpr float kDt = 0.02f;

    CraneRig() {
        w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
        Engine& e = *w.engine;

        keys = &e.createObject("Keys").addComponent<KeyController>();
        bindKeys();

        panel = &panelInCode(e.createObject("Panel"));
        panel->dialSpeed = 20;
        panel->telescopeMarkerSpeed = 30;
        panel->luffMarkerSpeed = 30;
        panel->telescopeMarkerX = 208.3227f;
        panel->luffMarkerY = 23.9f;

        SceneObject& carObj = e.createObject("Car");
        engineSound = &carObj.addComponent<SoundEmitter>();
        car = &carObj.addComponent<CraneTruckDrive>();
        car->engineAudio = engineSound;
        car->setEnabled(false);  // the switchboard starts it; here only its sound is used

        board = &e.createObject("Board").addComponent<TruckCraneSwitchboard>();
        board->keys = keys;

        SceneObject& craneObj = e.createObject("Crane");
        crane = &craneObj.addComponent<CraneController>();
        SceneObject& upper = craneObj.createChild("Upper");
        SceneObject& boom = upper.createChild("Boom");
        // The boom sits 2 up and its head 6 forward, so the head is at (0, 2, 6) and the hook's
        // home, 1 below it, at (0, 1, 6).
        boom.node().setLocalPosition({0, 2, 0});
        SceneObject& head = boom.createChild("Head");
        head.node().setLocalPosition({0, 0, 6});
        headBody = &head.addComponent<PhysicsBody>();
        // Kinematic, so the load on the hook's joint cannot drag the head away from the boom that
        // carries it.
        headBody->isKinematic = true;
        for (int i = 0; i < 4; ++i) {
            SceneObject& s = boom.createChild("Section" + std::to_string(i));
            crane->boomSections.push_back(&s.node());
        }
        // Each section gets its own goal, 1 to 4 along z, so a test can tell whether a section
        // stopped at its own or at a neighbour's.
        crane->sectionOut0 = {0, 0, 1};
        crane->sectionOut1 = {0, 0, 2};
        crane->sectionOut2 = {0, 0, 3};
        crane->sectionOut3 = {0, 0, 4};
        crane->telescopeSpeed = 1;
        crane->upperCarriage = &upper.node();
        crane->slewSpeed = 20;
        crane->boomPivot = &boom.node();
        crane->minBoomAngle = 0;
        crane->maxBoomAngle = 60;
        // In degrees per second: a 0.02 s frame luffs the boom by 0.2, inside the limits of 0 and
        // 60.
        crane->luffSpeed = 10;

        SceneObject& home = head.createChild("HookHome");
        home.node().setLocalPosition({0, -1, 0});
        hook = &e.createObject("Hook");
        hook->tag = "Hook";
        // Copies the world position of the home point, so the head and the home must already be in
        // place. Moving this line up would leave the hook away from its stowed position.
        hook->node().setPosition(home.node().position());
        hookBody = &hook->addComponent<PhysicsBody>();
        // The hook starts stowed, and the switchboard's hookIsStowed follows this flag.
        hookBody->isKinematic = true;
        hookBody->mass = 20;
        hook->addComponent<SphereCollider>().radius = 0.2f;
        hookScript = &hook->addComponent<CraneHook>();
        hookScript->crane = crane;
        crane->hookObject = hook;
        crane->hookRope = hookScript;
        crane->hookHome = &home.node();
        crane->boomHead = headBody;
        crane->ropeSpeed = 1;
        crane->ropeLength = 0.1f;
        stowedCable = &craneObj.createChild("DopCable");
        crane->stowedCable = stowedCable;

        const char* corners[4] = {"FL", "FR", "BL", "BR"};
        // Pointers to the controller's own fields let one loop fill them. Corner names, racks and
        // supports share an index, so the three lists must keep the same order: FL, FR, BL, BR.
        Node** racks[4] = {&crane->rackFrontLeft, &crane->rackFrontRight, &crane->rackBackLeft,
                           &crane->rackBackRight};
        Node** supports[4] = {&crane->supportFrontLeft, &crane->supportFrontRight, &crane->supportBackLeft,
                              &crane->supportBackRight};
        for (int i = 0; i < 4; ++i) {
            *racks[i] = &craneObj.createChild(std::string("Rack") + corners[i]).node();
            *supports[i] = &craneObj.createChild(std::string("Support") + corners[i]).node();
        }
        // The goals lie 1 either side of the start. At speed 1 a rack needs 50 frames to reach
        // one, so tests of a few frames see plain steps that no goal cuts short.
        crane->rackFrontLeftUp = crane->rackFrontRightUp = crane->rackBackLeftUp = crane->rackBackRightUp = {0, 1, 0};
        crane->rackFrontLeftDown = crane->rackFrontRightDown = crane->rackBackLeftDown = crane->rackBackRightDown =
            {0, -1, 0};
        crane->supportFrontLeftOut = crane->supportFrontRightOut = crane->supportBackLeftOut =
            crane->supportBackRightOut = {1, 0, 0};
        crane->supportFrontLeftIn = crane->supportFrontRightIn = crane->supportBackLeftIn = crane->supportBackRightIn =
            {-1, 0, 0};
        crane->rackSpeed = 1;
        crane->supportSpeed = 1;

        LineStrip** lines[5] = {&crane->boomCable, &crane->hookCable1, &crane->hookCable2, &crane->hookCable3,
                                &crane->hookCable4};
        for (int i = 0; i < 5; ++i) *lines[i] = &craneObj.createChild("Cable" + std::to_string(i)).addComponent<LineStrip>();
        Node** points[10] = {&crane->boomCableStart,  &crane->boomCableEnd,    &crane->hookCable1Start,
                             &crane->hookCable1End,   &crane->hookCable2Start, &crane->hookCable2End,
                             &crane->hookCable3Start, &crane->hookCable3End,   &crane->hookCable4Start,
                             &crane->hookCable4End};
        for (int i = 0; i < 10; ++i) {
            // Even indexes are cable starts on the head, odd ones are ends on the hook. The
            // growing x offset (0.3 for Point3) keeps points on the same parent apart, so a
            // swapped pair shows up.
            SceneObject& p = (i % 2 ? *hook : head).createChild("Point" + std::to_string(i));
            p.node().setLocalPosition({0.1f * i, 0, 0});
            *points[i] = &p.node();
        }

        crane->keys = keys;
        crane->switchboard = board;
        crane->panel = panel;
        crane->engineSoundSource = car;
        // Runs once all references are assigned. Tests may then read state such as
        // board->hookIsStowed before running a frame of their own. Objects that a test adds later
        // need another frame.
        w.frames(1);  // set-up
    }

    // Gives each action a different key, so one press cannot set off two. Only some outrigger
    // corners are bound: the FL and BR racks and the FL support.
    void bindKeys() {
        keys->slewPositive = key::letter('q');
        keys->slewNegative = key::letter('e');
        keys->boomUp = key::letter('r');
        keys->boomDown = key::letter('f');
        keys->telescopeOut = key::letter('t');
        keys->telescopeIn = key::letter('g');
        keys->telescopeModifier = key::LeftShift;
        keys->ropeOut = key::letter('y');
        keys->ropeIn = key::letter('h');
        keys->ropeModifier = key::LeftControl;
        keys->hookToggle = key::letter('o');
        keys->attachLoad = key::letter('c');
        keys->craneMode = key::letter('m');
        keys->rackUpFL = key::Alpha0 + 1;
        keys->rackDownFL = key::Alpha0 + 2;
        keys->rackModifierFL = key::letter('z');
        keys->rackUpBR = key::Alpha0 + 3;
        keys->rackDownBR = key::Alpha0 + 4;
        keys->rackModifierBR = key::letter('x');
        keys->supportOutFL = key::Alpha0 + 5;
        keys->supportInFL = key::Alpha0 + 6;
        keys->supportModifierFL = key::letter('v');
    }

    InputState& in() { return w.engine->input(); }
    // The key stays held through later frames until up() is called for it.
    void down(int k) { in().keyDown(k); }
    void up(int k) { in().keyUp(k); }
    void frame() { w.frames(1, kDt); }
    void frames(int n) { w.frames(n, kDt); }
    // Presses a key for exactly one frame.
    void tap(int k) {
        down(k);
        frame();
        // No frame follows the release. A test that checks something due one frame later has to
        // call frame() itself.
        up(k);
    }
    // Sets the flag directly and leaves the craneMode key out of it.
    void craneMode() { crane->craneMode = true; }
    // Takes the key path, which updates stowed and keyMovesAllowed as well. Calling
    // releaseHookPressed() frees the hook but leaves both flags as they were. Crane mode has to be
    // on first, or the tap is ignored.
    void releaseByKey() {
        craneMode();
        tap(keys->hookToggle);
    }
    // The tag only carries the type to count. Callers pass a typed null pointer, which is never
    // dereferenced.
    int count(SceneObject& o, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return static_cast<int>(o.getComponents<T>().size());
    }

    TestWorld w;
    KeyController* keys = nullptr;
    CraneInfoPanel* panel = nullptr;
    CraneTruckDrive* car = nullptr;
    SoundEmitter* engineSound = nullptr;
    TruckCraneSwitchboard* board = nullptr;
    CraneController* crane = nullptr;
    PhysicsBody* headBody = nullptr;
    SceneObject* hook = nullptr;
    PhysicsBody* hookBody = nullptr;
    CraneHook* hookScript = nullptr;
    SceneObject* stowedCable = nullptr;
};

}  // namespace cy::test
