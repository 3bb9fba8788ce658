/*
 * Drives the vehicle cameras with simulated input and checks where they end up. The fixture builds
 * a small world with a key controller and one target; its helpers turn axis values into raw
 * pointer events and then run a frame, so the camera has acted on the event when the helper
 * returns. Tests set public camera fields directly and compare position, facing and angles with
 * values worked out by hand. Touch tests go through the engine's TouchRouter, where on-screen
 * buttons, fingers and the mouse compete for the same input.
 */
#include <gtest/gtest.h>

#include "controls/key_controller.h"
#include "platform/physics/physics.h"
#include "platform/ui/touch.h"
#include "tests/support/test_world.h"
#include "vehicles/cameras.h"

namespace cy::test {
namespace {

// GoogleTest builds a new fixture for each test, so a test may move the target or add a physics
// system without affecting the others.
class Cameras : public ::testing::Test {
protected:
    Cameras() {
        keys = &w.engine->createObject("Keys").addComponent<KeyController>();
        keys->freePointer = key::Mouse1;
        target = &w.engine->createObject("Target");
        target->node().setPosition({10, 2, -5});
    }
    InputState& in() { return w.engine->input(); }
    void frame() { w.frames(1); }
    // Pointer motion of one frame in the axis units ("Mouse X" = pixels x 0.1).
    void look(float ax, float ay) {
        // The factor 10 undoes the 0.1 per pixel: look(10, 0) sends 100 pixels. The vertical sign
        // is flipped, so look(0, -100) sends +1000 pixels, which raises the pitch.
        in().mouseMotion(ax * 10, -ay * 10);
        frame();
    }
    void scroll(float notches) {
        in().mouseWheel(notches * 10);
        frame();
    }

    // Owns the engine and so the objects behind the raw pointers below, which are valid only as
    // long as this member lives.
    TestWorld w;
    KeyController* keys = nullptr;
    SceneObject* target = nullptr;
};

TEST_F(Cameras, OrbitSitsAtDistanceBehindTheTargetAndClampsThePitch) {
    auto& cam = w.engine->createObject("Cam").addComponent<TruckCraneCamera>();
    cam.keys = keys;
    cam.craneTarget = &target->node();
    frame();
    EXPECT_FALSE(in().cursorLocked) << "the pointer stays free for the on-screen controls";
    EXPECT_NEAR(distance(cam.node().position(), target->node().position()), 6, 1e-4f);
    // With yaw and pitch at 0 the camera sits straight behind on z: -5 - 6 = -11.
    EXPECT_NEAR(cam.node().position().z, -11, 1e-4f);

    look(0, -100);  // far up
    EXPECT_FLOAT_EQ(cam.y, 85);
    look(0, 1000);
    EXPECT_FLOAT_EQ(cam.y, -30);
    // Each step adds 10 x 250 x 0.02 = 50 degrees, 1000 in all. A wrapped yaw would read 280
    // instead, so code that reads cam.x must accept values beyond 360.
    for (int i = 0; i < 20; ++i) look(10, 0);
    EXPECT_FLOAT_EQ(cam.x, 20 * 10 * 250 * 0.02f) << "yaw is not wrapped";
    EXPECT_NEAR(distance(cam.node().position(), target->node().position()), 6, 1e-3f);
}

TEST_F(Cameras, ClampAngleWrapsOnceThenClamps) {
    // One turn at most is added or taken off before the clamp. -370 becomes -10 and is in range,
    // but -1000 becomes only -640 and clamps to -30; wrapping it fully would give 80.
    struct Case {
        float in, out;
    } cases[] = {{-370, -10}, {370, 10}, {100, 85}, {-100, -30}, {-1000, -30}, {40, 40}};
    for (auto c : cases) EXPECT_FLOAT_EQ(OrbitCamera::clampAngle(c.in, -30, 85), c.out) << c.in;
}

// Dragged down low or round behind a wall, the orbit camera stays in front of the ground
// and the wall instead of looking from inside them; loose pieces do not push it in.
TEST_F(Cameras, OrbitStaysOutOfTheGroundAndWallsButNotOutOfLoosePieces) {
    w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
    // Builds a box from its centre and full size. Without a mass it gets a collider but no body
    // and so stands for fixed scenery; with a mass it becomes a loose body, with gravity off so
    // that it stays where it was put.
    auto slab = [&](const char* name, Vec3 at, Vec3 size, float mass = 0) {
        SceneObject& o = w.engine->createObject(name);
        o.node().setPosition(at);
        o.addComponent<BoxCollider>().size = size;
        if (mass > 0) {
            auto& b = o.addComponent<PhysicsBody>();
            b.mass = mass;
            b.useGravity = false;
        }
    };
    // Centred half a metre down and 1 m thick, so the ground's surface is at y = 0.
    slab("Ground", {0, -0.5f, 0}, {200, 1, 200});
    slab("Wall", {10, 2, 5}, {20, 4, 0.4f});             // 10 m in front of the target, across
    slab("Lump", {-4, 1.5f, -5}, {1, 1, 1}, 5);          // hanging in the way of a view from the side
    target->node().setPosition({0, 0, -5});
    auto& cam = w.engine->createObject("Cam").addComponent<BackhoeCamera>();
    cam.machine = &target->node();
    cam.distance = 13;
    struct Case {
        const char* view;
        float yaw, pitch;
        // The camera is set to 13 m, so 12.9 to 13.1 means it was not pulled in, while a lower
        // range allows it to stop short of an obstacle.
        float nearest, farthest;  // m from the target
    } cases[] = {
        {"from above, in the open", 0, 30, 12.9f, 13.1f},
        {"from below the ground", 0, -30, 11, 13},  // just above it, as far out
        {"from behind the wall", 180, 5, 8, 10.5f},
        {"past a loose lump", 90, 5, 12.9f, 13.1f},
    };
    for (const Case& c : cases) {
        // The angles are written directly and only one frame follows, so the camera has to reach
        // its corrected place within that frame. Any smoothing of the pull-in would have to keep
        // this true.
        cam.x = c.yaw;
        cam.y = c.pitch;
        w.frames(1);
        const Vec3 at = cam.node().position();
        const float d = distance(at, target->node().position());
        EXPECT_GE(d, c.nearest) << c.view;
        EXPECT_LE(d, c.farthest) << c.view;
        EXPECT_GT(at.y, 0.2f) << c.view;
        // The wall is 0.4 m thick around z = 5, so its near face is at 4.8, and another 0.2 m of
        // clearance gives the limit 4.6. Without the wall the camera would be at about -5 + 13 x
        // cos 5° = 7.95, beyond it.
        if (c.yaw == 180) EXPECT_LT(at.z, 5 - 0.2f - 0.2f) << c.view << ": on the target's side of the wall";
        // Still looking at the target.
        const Vec3 toTarget = (target->node().position() - at).normalized();
        EXPECT_GT(dot(cam.node().forward(), toTarget), 0.999f) << c.view;
    }
}

TEST_F(Cameras, ScrollingOneUnitPerFrameThroughTheTarget) {
    auto& cam = w.engine->createObject("Cam").addComponent<TruckCraneCamera>();
    cam.craneTarget = &target->node();
    // The size of a scroll does not matter, only its sign: six scrolls of 3 take the distance from
    // 6 to 0, and the scroll of 0.1 below still takes off a whole unit. There is no stop at zero,
    // so a negative distance puts the camera on the far side of the target.
    for (int i = 0; i < 6; ++i) scroll(3);
    EXPECT_FLOAT_EQ(cam.distance, 0);
    scroll(0.1f);
    EXPECT_FLOAT_EQ(cam.distance, -1);
    frame();
    EXPECT_GT(cam.node().position().z, target->node().position().z) << "passed to the other side";
    scroll(-5);
    EXPECT_FLOAT_EQ(cam.distance, 0);
    cam.craneTarget = nullptr;
    scroll(-1);
    EXPECT_FLOAT_EQ(cam.distance, 1) << "zoom works without a target";
}

TEST_F(Cameras, TargetFollowsTheSwitchboardsChoiceAtTheSameAngles) {
    auto& cam = w.engine->createObject("Cam").addComponent<TruckCraneCamera>();
    SceneObject& truck = w.engine->createObject("Truck");
    truck.node().setPosition({-20, 0, 0});
    cam.truckTarget = &truck.node();
    cam.craneTarget = &target->node();
    // Turns the view by 3 x 250 x 0.02 = 15 degrees first, so the offset is not along an axis and
    // a reset of the angles on the change of target would show.
    look(3, 0);
    Vec3 offset = cam.node().position() - target->node().position();
    cam.followsTruck = true;
    frame();
    EXPECT_NEAR(distance(cam.node().position() - truck.node().position(), offset), 0, 1e-4f);
}

TEST_F(Cameras, FreezeKeyStopsTurningAndNeverLocksThePointer) {
    auto& cam = w.engine->createObject("Cam").addComponent<TruckCraneCamera>();
    cam.keys = keys;
    cam.craneTarget = &target->node();
    cam.xSpeed = 10;
    frame();
    in().keyDown(key::Mouse1);
    frame();
    // Read after the frame that sees the key go down, so the comparison covers only the motion
    // made while the view is frozen.
    float x = cam.x;
    look(5, 0);
    EXPECT_FLOAT_EQ(cam.x, x);
    in().keyUp(key::Mouse1);
    frame();
    EXPECT_FALSE(in().cursorLocked);
    // Freezing works by setting the turning speeds to 0, and the release writes the fixed values
    // 250 and 120. A speed set by other code, such as the 10 above, is lost after one use of the
    // key.
    EXPECT_FLOAT_EQ(cam.xSpeed, 250) << "restored to the standard, not the old value";
    EXPECT_FLOAT_EQ(cam.ySpeed, 120);
}

TEST_F(Cameras, CabinHasNoZoomAndTheLoaderCameraUsesRightShiftOnly) {
    auto& cab = w.engine->createObject("Cab").addComponent<CabinCamera>();
    cab.keys = keys;
    cab.cabin = &target->node();
    auto& ex = w.engine->createObject("Ex").addComponent<BackhoeCamera>();
    ex.machine = &target->node();
    // One wheel event reaches both cameras: the cabin camera ignores it and stays at 6, the other
    // goes in by one to 5.
    scroll(1);
    EXPECT_FLOAT_EQ(cab.distance, 6);
    EXPECT_FLOAT_EQ(ex.distance, 5);
    EXPECT_FALSE(in().cursorLocked) << "neither captures the pointer at set-up";
    in().keyDown(key::RightShift);
    frame();
    EXPECT_FLOAT_EQ(ex.xSpeed, 0);
    EXPECT_FLOAT_EQ(cab.xSpeed, 250);
    EXPECT_FALSE(in().cursorLocked);
    in().keyUp(key::RightShift);
    frame();
    EXPECT_FLOAT_EQ(ex.ySpeed, 120);
    EXPECT_FALSE(in().cursorLocked) << "the loader camera leaves the pointer alone";
}

// Fingers through the touch router, as the window and scripts deliver them.
TEST_F(Cameras, AFingerDragTurnsAndAPinchZoomsButAFingerOnAButtonDoesNeither) {
    auto& cam = w.engine->createObject("Cam").addComponent<TruckCraneCamera>();
    cam.craneTarget = &target->node();
    cam.distance = 20;
    auto& button = w.engine->createObject("Button").addComponent<UiButton>();
    button.anchor = button.pivot = {0, 1};
    // The button's 200 reference pixels are 300 on this screen, so it covers x 0 to 300 and y 780
    // to 1080, with y counted downwards.
    button.size = {200, 200};  // the bottom-left corner
    frame();
    TouchRouter& touch = TouchRouter::of(*w.engine);
    const Vec2 screen{2340, 1080};  // a tall phone: 1.5 screen pixels to the reference pixel
    auto drag = [&](std::int64_t f, Vec2 from, Vec2 to) {
        touch.fingerDown(f, from, screen);
        // Ten moves with a frame after each, so the turn is summed over several frames as in a
        // real drag. The frame after the release lets the cameras run once with the finger gone.
        for (int i = 1; i <= 10; ++i) {
            touch.fingerMove(f, from + (to - from) * (i / 10.0f), screen);
            frame();
        }
        touch.fingerUp(f, to, screen);
        frame();
    };

    float x0 = cam.x, y0 = cam.y;
    drag(1, {1200, 500}, {1500, 500});  // 200 reference pixels to the right
    // 300 screen pixels / 1.5 = 200 reference pixels; the other factors are the finger gain, the
    // axis scale, the yaw speed and the 0.02 step.
    EXPECT_NEAR(cam.x - x0, 200 * TouchRouter::kFingerLook * 0.1f * 250 * 0.02f, 0.5f);
    EXPECT_FLOAT_EQ(cam.y, y0);
    EXPECT_FALSE(in().cursorLocked) << "a finger never locks the pointer";

    x0 = cam.x;
    // What a finger does is settled where it goes down: this one slides off the button to x = 600
    // and still does not turn the view.
    drag(2, {100, 1000}, {600, 1000});  // starts on the button
    EXPECT_FLOAT_EQ(cam.x, x0);

    // Two fingers spread to twice their distance: half the distance; pinched back: as before.
    touch.fingerDown(3, {1000, 500}, screen);
    touch.fingerDown(4, {1200, 500}, screen);
    // The gap grows from 200 to 400 pixels, so the distance is 20 x 200 / 400 = 10. Moving the
    // other finger in brings the gap back to 200 and the distance back to 20.
    touch.fingerMove(4, {1400, 500}, screen);
    frame();
    EXPECT_NEAR(cam.distance, 10, 1e-3f);
    touch.fingerMove(3, {1200, 500}, screen);
    frame();
    EXPECT_NEAR(cam.distance, 20, 1e-3f);
    EXPECT_NEAR(cam.x, x0, 1e-4f) << "pinching does not turn the view";
    touch.releaseAll();

    // The mouse dragged on empty screen turns the view and locks the pointer while it drags.
    touch.fingerDown(TouchRouter::kMouse, {1200, 500}, screen);
    EXPECT_TRUE(in().cursorLocked);
    touch.fingerMove(TouchRouter::kMouse, {1210, 500}, screen);
    frame();
    EXPECT_NEAR(cam.x - x0, 10 * 0.1f * 250 * 0.02f, 1e-3f);
    touch.fingerUp(TouchRouter::kMouse, {1210, 500}, screen);
    EXPECT_FALSE(in().cursorLocked);
}

TEST_F(Cameras, ChaseCameraSettlesBehindAndAboveAndTakesTheChosenDistance) {
    SceneObject& car = w.engine->createObject("Car");
    car.node().setPosition({0, 1, 0});
    auto& chase = w.engine->createObject("Chase").addComponent<ChaseCamera>();
    chase.target = &car.node();
    auto& chase2 = w.engine->createObject("Chase2").addComponent<ChaseCamera>();
    auto& setter = w.engine->createObject("Setter").addComponent<ChaseDistance>();
    setter.camera = &chase;
    setter.secondCamera = &chase2;
    // Each setter passes its value on to both cameras, though the second one has no target here.
    setter.setDistance(8);
    setter.setHeight(2);
    frame();
    EXPECT_FLOAT_EQ(chase.distance, 8);
    EXPECT_FLOAT_EQ(chase2.height, 2);
    // The follow is smoothed, so five seconds are given to settle. The height adds to the car's
    // own: 1 + 2 = 3.
    w.run(5);
    EXPECT_NEAR(chase.node().position().z, -8, 0.05f);
    EXPECT_NEAR(chase.node().position().y, 3, 0.05f);
    EXPECT_GT(dot(chase.node().forward(), Vec3{0, 0, 1}), 0.9f) << "looks at the car";

    // A turn of the car: the camera swings round smoothly, not at once.
    car.node().setRotation(Quat::euler(0, 90, 0));
    frame();
    EXPECT_LT(chase.node().position().x, -0.1f);
    // After the turn the place behind the car is x = -8. One frame must start the swing but cover
    // less than half of it.
    EXPECT_GT(chase.node().position().x, -4);
    w.run(5);
    EXPECT_NEAR(chase.node().position().x, -8, 0.1f);
}

// The look-back button is an on-screen key: a tap turns the view round at once, another back.
TEST_F(Cameras, TheLookBackButtonShowsWhatIsBehindTheVehicle) {
    SceneObject& car = w.engine->createObject("Car");
    car.node().setPosition({0, 1, 0});  // facing +z
    auto& chase = w.engine->createObject("Chase").addComponent<ChaseCamera>();
    chase.target = &car.node();
    chase.lookBackKey = key::letter('b');
    auto& button = w.engine->createObject("Rear").addComponent<UiButton>();
    button.holdsKey = key::letter('b');
    frame();
    TouchRouter& touch = TouchRouter::of(*w.engine);
    const Vec2 screen{1280, 720};
    // The strip takes the top 56 of 720 pixels; half of the remaining 664 is 332.
    Vec2 at{640, 56 + 332};  // the button's centre, below the banner's strip
    // A frame runs between press and release so the held key is seen, and another after it so that
    // the next tap counts as a new press.
    auto tap = [&] {
        touch.fingerDown(1, at, screen);
        frame();
        touch.fingerUp(1, at, screen);
        frame();
    };
    EXPECT_LT(chase.node().position().z, -10) << "behind the car";
    tap();
    EXPECT_GT(chase.node().position().z, 10) << "ahead of it";
    EXPECT_LT(dot(chase.node().forward(), Vec3{0, 0, 1}), -0.9f) << "looking back over it";
    tap();
    EXPECT_LT(chase.node().position().z, -10);
    EXPECT_GT(dot(chase.node().forward(), Vec3{0, 0, 1}), 0.9f);
}

TEST_F(Cameras, AFixedCameraLooksBackOverItsVehicleAndReturns) {
    SceneObject& car = w.engine->createObject("Car");
    car.node().setPosition({5, 0, 5});
    car.node().setRotation(Quat::euler(0, 90, 0));  // facing +x
    SceneObject& camObj = w.engine->createObject("Cam");
    camObj.setParent(&car, false);
    // Set after the parenting, so this is an offset from the car: with the car facing +x at x = 5,
    // the camera starts at x = 5 - 11 = -6.
    camObj.node().setLocalPosition({0, 6, -11});
    camObj.node().setLocalRotation(Quat::euler(22, 0, 0));
    auto& view = camObj.addComponent<LookBackView>();
    view.key = key::letter('b');
    in().keyDown(view.key);
    frame();
    in().keyUp(view.key);
    EXPECT_GT(camObj.node().position().x, 10) << "ahead of the vehicle";
    // The camera keeps its downward tilt of 22 degrees, whose cosine is about 0.93, so 0.8 leaves
    // some room.
    EXPECT_LT(camObj.node().forward().x, -0.8f) << "facing back along it";
    in().keyDown(view.key);
    frame();
    in().keyUp(view.key);
    // The second press must restore the exact local offset, or repeated looks back would let the
    // camera drift.
    EXPECT_NEAR(distance(camObj.node().localPosition(), {0, 6, -11}), 0, 1e-4f);
    EXPECT_GT(camObj.node().forward().x, 0.8f);
}

TEST_F(Cameras, SensorShowsItsCameraWhileThePlayerStays) {
    SceneObject& camObj = w.engine->createObject("SiteCam");
    camObj.setActive(false);
    auto& zone = w.engine->createObject("Sensor").addComponent<CameraZone>();
    zone.camera = &camObj;
    SceneObject& player = w.engine->createObject("Player");
    player.tag = "Player";
    SceneObject& rock = w.engine->createObject("Rock");
    // The trigger calls are made by hand, so no physics is needed. Only an object tagged Player
    // shows the camera, but any object's exit hides it, until the next stay call from the player
    // turns it on again.
    zone.onTriggerStay({&rock, nullptr});
    EXPECT_FALSE(camObj.activeSelf());
    zone.onTriggerStay({&player, nullptr});
    EXPECT_TRUE(camObj.activeSelf());
    zone.onTriggerExit({&rock, nullptr});
    EXPECT_FALSE(camObj.activeSelf()) << "any leave hides it";
    zone.onTriggerStay({&player, nullptr});
    EXPECT_TRUE(camObj.activeSelf());
}

}  // namespace
}  // namespace cy::test
