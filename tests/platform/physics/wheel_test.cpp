#include <cmath>
#include <functional>

#include "tests/platform/physics/physics_fixture.h"

namespace cy::test {
namespace {

// A 1500 kg car: 1.8 x 0.5 x 4 m body, wheels of 0.35 m at (+-0.8, 0, +-1.3).
class CarTest : public PhysicsTest {
protected:
    void build(float mass = 1500, float y = 0.6f, bool withGround = true) {
        if (withGround) ground();
        car = &object("Car", {0, y, 0});
        rb = &body(*car, mass);
        BoxCollider& b = box(*car, {1.8f, 0.5f, 4});
        b.center = {0, 0.35f, 0};
        const Vec3 at[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject& o = object("Wheel" + std::to_string(i), at[i], car);
            wheels[i] = &add<PhysicsWheel>(o);
            wheels[i]->radius = 0.35f;
        }
        rb->setCenterOfMass({0, 0.1f, 0});
    }
    float totalLoad() const {
        float sum = 0;
        for (auto* wh : wheels) sum += wh->isGrounded() ? wh->groundHit().force : 0;
        return sum;
    }
    void drive(float torque, int from = 2) {
        for (int i = from; i < 4; ++i) { wheels[i]->motorTorque = torque; wheels[i]->brakeTorque = 0; }
    }
    void brake(float torque) {
        for (auto* wh : wheels) { wh->motorTorque = 0; wh->brakeTorque = torque; }
    }
    float speed() const { return rb->velocity().magnitude(); }

    SceneObject* car = nullptr;
    PhysicsBody* rb = nullptr;
    PhysicsWheel* wheels[4] = {};
};

TEST_F(CarTest, AtRestCarriesItsWeightAndDoesNotCreep) {
    build();
    run(2);
    for (auto* wh : wheels) EXPECT_TRUE(wh->isGrounded());
    EXPECT_NEAR(totalLoad(), 1500 * 9.81f, 1500 * 9.81f * 0.02f);
    Vec3 p0 = car->node().position();
    Quat r0 = car->node().rotation();
    // No jitter: the load on the springs holds still over a second.
    float lo = 1e9f, hi = 0;
    for (int i = 0; i < 50; ++i) {
        engine().frame(0.02f);
        lo = std::min(lo, totalLoad());
        hi = std::max(hi, totalLoad());
    }
    EXPECT_LT(hi - lo, 1500 * 9.81f * 0.01f);
    run(9);
    EXPECT_LT(distance(car->node().position(), p0), 0.005f);
    EXPECT_LT(angleBetween(car->node().rotation(), r0), 0.1f);
    EXPECT_LT(speed(), 0.01f);
}

TEST_F(CarTest, HeldByItsBrakesOnASlopeItDoesNotCreep) {
    build();
    physics->setGravity(Quat::angleAxis(6, Vec3::right()) * Vec3{0, -9.81f, 0});  // a 6 degree slope
    brake(1500);
    run(2);
    Vec3 p0 = car->node().position();
    run(8);
    EXPECT_LT(distance(car->node().position(), p0), 0.01f);
}

TEST_F(CarTest, RollingWithoutSlipRpmFollowsSpeed) {
    build();
    run(1);
    drive(400);
    run(3);
    drive(0);
    run(0.5f);  // coast, no torque
    float v = rb->velocity().magnitude();
    ASSERT_GT(v, 2);
    float rpm = v / 0.35f * 60 / (2 * kPi);
    for (auto* wh : wheels) EXPECT_NEAR(wh->rpm(), rpm, rpm * 0.03f);
}

TEST_F(CarTest, DrivesForwardAndBackward) {
    build();
    run(1);
    drive(500);
    run(3);
    EXPECT_GT(car->node().position().z, 2);
    EXPECT_NEAR(car->node().position().x, 0, 0.1f);
    drive(-500);
    run(6);
    EXPECT_LT(rb->velocity().z, 0);
}

TEST_F(CarTest, BrakingStopsIt) {
    build();
    run(1);
    drive(800);
    run(3);
    ASSERT_GT(speed(), 4);
    brake(2000);
    run(4);
    EXPECT_LT(speed(), 0.05f);
    for (auto* wh : wheels) EXPECT_NEAR(wh->rpm(), 0, 1);
}

TEST_F(CarTest, HardBrakingLocksTheWheels) {
    build();
    run(1);
    drive(800);
    run(3);
    brake(20000);
    run(0.2f);
    for (auto* wh : wheels) EXPECT_NEAR(wh->rpm(), 0, 0.5f);
    EXPECT_GT(speed(), 0.5f);  // still sliding
}

// A brake holds a wheel still only past what the road gives back through its
// tyre (peak grip x load x radius): under that the wheel rolls on as the car
// slows, over it the wheel locks, whatever the physics step.
TEST_F(CarTest, ABrakeLocksAWheelOnlyPastWhatItsTyreGivesBack) {
    struct Case {
        float share;  // of the tyre's peak torque on its load
        bool locks;
    };
    const Case cases[] = {{0.5f, false}, {0.9f, false}, {1.15f, true}, {2, true}};
    bool first = true;
    for (float step : {0.0333f, 0.02f, 0.01f})
        for (Case c : cases) {
            engine().clock().fixedDeltaTime = step;
            build(1500, 0.6f, first);
            first = false;
            run(1);
            drive(800);
            run(3);
            ASSERT_GT(rb->velocity().z, 4);
            float least = 1, most = -1;  // slip ratio of the worst wheels
            for (float t = 0; t < 0.8f; t += step) {
                for (auto* wh : wheels) {
                    wh->motorTorque = 0;
                    wh->brakeTorque = c.share * wh->forwardExtremumValue * wh->groundHit().force * wh->radius;
                }
                engine().frame(step);
                float v = rb->velocity().z;
                if (t < 0.3f || v < 1) continue;
                for (auto* wh : wheels) {
                    float slip = (wh->rpm() * 2 * kPi / 60 * wh->radius - v) / v;
                    least = std::min(least, slip);
                    most = std::max(most, slip);
                }
            }
            std::printf("step %.4f, brake %.2f of the grip: wheel slip %.3f to %.3f\n", step, c.share, least, most);
            if (c.locks) EXPECT_LT(most, -0.9f) << "step " << step << ", brake " << c.share << " rolls";
            else EXPECT_GT(least, -0.05f) << "step " << step << ", brake " << c.share << " locks";
            engine().destroy(*car);
            engine().frame(0);
        }
}

TEST_F(CarTest, SteeringTurnsIt) {
    for (float steer : {20.0f, -20.0f}) {
        build();
        run(1);
        drive(400);
        wheels[0]->steerAngle = wheels[1]->steerAngle = steer;
        run(4);
        float yaw = car->node().eulerAngles().y;
        if (yaw > 180) yaw -= 360;
        EXPECT_GT(yaw * steer, 20 * 20) << "steer " << steer;  // turned the same way, by a good amount
        engine().destroy(*car);
        engine().frame(0);
    }
}

TEST_F(CarTest, WheelInTheAirHasNoContact) {
    build(1500, 5);
    engine().frame(0.02f);
    for (auto* wh : wheels) {
        EXPECT_FALSE(wh->isGrounded());
        WheelHit h;
        EXPECT_FALSE(wh->getGroundHit(h));
    }
    // Its pose hangs at the full travel below the centre.
    Vec3 p;
    Quat q;
    wheels[0]->getWorldPose(p, q);
    EXPECT_NEAR(p.y, wheels[0]->node().position().y - 0.3f, 1e-3f);
}

TEST_F(CarTest, RollsOverAKerbAndUpARamp) {
    build();
    SceneObject& kerb = object("Kerb", {0, 0.06f, 8});
    box(kerb, {10, 0.12f, 1});
    SceneObject& ramp = object("Ramp", {0, 0, 20});
    ramp.node().setLocalEulerAngles({-10, 0, 0});
    box(ramp, {6, 0.2f, 12});
    run(1);
    drive(900);
    for (int i = 0; i < 600 && car->node().position().z < 22; ++i) engine().frame(0.02f);
    EXPECT_GT(car->node().position().z, 22);
    EXPECT_GT(car->node().position().y, 0.7f);  // on the ramp, above the 0.42 m it rides at on the flat
    EXPECT_LT(std::fabs(car->node().position().x), 1.5f);
}

// Each wheel feels what lies under its own tyre: a block under one, a half-sunk
// ball under another, the ground under the rest, and never a box between the
// wheels that no tyre stands on.
TEST_F(CarTest, EachWheelFeelsWhatIsUnderItsOwnTyre) {
    build();
    SceneObject& block = object("Block", {-0.8f, 0.05f, 1.3f});
    box(block, {0.6f, 0.1f, 0.6f});
    SceneObject& ball = object("Ball", {0.8f, 0, -1.3f});
    add<SphereCollider>(ball).radius = 0.15f;
    SceneObject& between = object("Between", {0, 0.1f, 0});
    box(between, {0.6f, 0.2f, 0.6f});
    engine().frame(0.02f);
    const struct {
        int wheel;
        const char* under;
        float top;  // m, the height the tyre meets
    } cases[] = {{0, "Block", 0.1f}, {1, "Ground", 0}, {2, "Ground", 0}, {3, "Ball", 0.15f}};
    for (const auto& c : cases) {
        WheelHit hit;
        ASSERT_TRUE(wheels[c.wheel]->getGroundHit(hit)) << "wheel " << c.wheel;
        ASSERT_NE(hit.collider, nullptr) << "wheel " << c.wheel;
        EXPECT_EQ(hit.collider->object().name, c.under) << "wheel " << c.wheel;
        EXPECT_NEAR(hit.point.y, c.top, 0.01f) << "wheel " << c.wheel;
        Vec3 centre = wheels[c.wheel]->node().position();
        EXPECT_LT(std::hypot(hit.point.x - centre.x, hit.point.z - centre.z), 0.35f) << "wheel " << c.wheel;
    }
}

// What a script puts under a tyre, a static block or a crate, is felt in the
// very next step, not a step late from where it was before.
TEST_F(CarTest, AWheelFeelsWhatAScriptPutUnderItAtOnce) {
    build();
    SceneObject& block = object("Block", {5, 0.05f, 20});
    box(block, {0.6f, 0.1f, 0.6f});
    SceneObject& crate = object("Crate", {-5, 0.05f, 20});
    box(crate, {0.6f, 0.1f, 0.6f});
    body(crate, 50);
    run(1);
    const struct {
        int wheel;
        SceneObject* put;
    } cases[] = {{1, &block}, {0, &crate}};
    for (const auto& c : cases) {
        ASSERT_TRUE(wheels[c.wheel]->isGrounded());
        ASSERT_EQ(wheels[c.wheel]->groundHit().collider->object().name, "Ground");
        Vec3 under = wheels[c.wheel]->node().position();
        c.put->node().setPosition({under.x, 0.05f, under.z});
    }
    engine().frame(0.02f);
    for (const auto& c : cases) {
        WheelHit hit;
        ASSERT_TRUE(wheels[c.wheel]->getGroundHit(hit)) << c.put->name;
        ASSERT_NE(hit.collider, nullptr) << c.put->name;
        EXPECT_EQ(hit.collider->object().name, c.put->name);
        EXPECT_NEAR(hit.point.y, 0.1f, 0.01f) << c.put->name;
    }
}

TEST_F(CarTest, ReactionGoesToABodyUnderTheWheels) {
    // A loose 1 t bed on ice: driving off it forwards pushes it backwards.
    SceneObject& g = ground();
    g.getComponent<BoxCollider>()->friction = 0;
    SceneObject& bed = object("Bed", {0, 0.25f, 0});
    body(bed, 1000);
    box(bed, {4, 0.5f, 30}).friction = 0;
    build(1500, 1.1f, false);
    run(2);
    EXPECT_NEAR(bed.node().position().z, 0, 0.05f);
    drive(600);
    run(2);
    EXPECT_GT(car->node().position().z, 0.5f);
    EXPECT_LT(bed.node().position().z, -0.3f);
}

// A wheel pushes whatever body is above it now: after a reparent, with its body
// switched off and on, and with a new body between them.
TEST_F(PhysicsTest, AWheelRidesOnTheBodyAboveItNow) {
    ground();
    std::vector<std::pair<PhysicsBody*, Vec3>> homes;  // every body and its local place
    auto hover = [&](SceneObject& o) -> PhysicsBody& {
        PhysicsBody& b = body(o, 100);
        b.useGravity = false;
        homes.emplace_back(&b, o.node().localPosition());
        return b;
    };
    SceneObject& a = object("A", {0, 0.5f, 0});
    SceneObject& b = object("B", {3, 0.5f, 0});
    hover(a);
    PhysicsBody& bBody = hover(b);
    box(a, {1, 0.2f, 1});
    box(b, {1, 0.2f, 1});
    SceneObject& mid = object("Mid", {0, 0, 0}, &b);
    SceneObject& hub = object("Hub", {0, -0.1f, 0}, &a);
    auto& wheel = add<PhysicsWheel>(hub);
    wheel.radius = 0.35f;
    // Which bodies the spring lifts over a few steps, each put back at rest first.
    auto lifted = [&]() -> std::string {
        for (auto& [body, home] : homes) {
            body->node().setLocalPosition(home);
            body->setVelocity({});
        }
        for (int i = 0; i < 3; ++i) engine().frame(0.02f);
        std::string up = wheel.isGrounded() ? "" : "(not grounded)";
        for (auto& [body, home] : homes)
            if (body->velocity().y > 0.05f) up += body->object().name;
        return up;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::string lifted;
    } cases[] = {
        {"on A", [] {}, "A"},
        {"moved under B", [&] { hub.setParent(&mid, false); }, "B"},
        {"B switched off", [&] { bBody.setEnabled(false); }, "(not grounded)"},
        {"B back on", [&] { bBody.setEnabled(true); }, "B"},
        {"a body between", [&] { hover(mid); }, "Mid"},
    };
    for (auto& c : cases) {
        c.apply();
        EXPECT_EQ(lifted(), c.lifted) << c.change;
    }
}

}  // namespace
}  // namespace cy::test
