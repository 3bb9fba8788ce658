#include <gtest/gtest.h>

#include "platform/core/math.h"

namespace cy {
namespace {

void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Turning forward by y = 90 gives right; by x = 90 gives down (left-handed, y up).
    expectVec(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    expectVec(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
    expectVec(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
    // z first, then x, then y: the product is qY * qX * qZ.
    Quat q = Quat::euler(30, 40, 50);
    Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                  Quat::angleAxis(50, Vec3::forward());
    expectVec(q * Vec3{1, 2, 3}, manual * Vec3{1, 2, 3});
}

TEST(Math, EulerAnglesReadBackInZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 350, 5}, {0, 720 + 45, 0}, {-89, 180, 90}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever the angles look like.
        expectVec(Quat::euler(back) * Vec3{1, 2, 3}, Quat::euler(e) * Vec3{1, 2, 3}, 1e-3f);
    }
    expectVec(Quat::euler(-10, -20, -30).eulerAngles(), {350, 340, 330}, 1e-3f);
}

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    for (Vec3 d : {Vec3{1, 0, 0}, Vec3{0, 0, -1}, Vec3{1, 1, 1}, Vec3{0, 1, 0}, Vec3{0, -1, 0.001f}}) {
        Quat q = Quat::lookRotation(d);
        expectVec(q * Vec3::forward(), d.normalized(), 1e-3f);
    }
}

TEST(Math, ScalarHelpers) {
    EXPECT_FLOAT_EQ(lerp(0, 10, 1.5f), 10);   // t is clamped
    EXPECT_FLOAT_EQ(lerp(0, 10, -1), 0);
    EXPECT_FLOAT_EQ(moveToward(0, 10, 3), 3);  // exactly the step
    EXPECT_FLOAT_EQ(moveToward(9, 10, 3), 10); // the goal when within the step
    EXPECT_FLOAT_EQ(moveToward(5, 0, 2), 3);
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    expectVec(moveToward(Vec3{}, Vec3{3, 4, 0}, 2.5f), {1.5f, 2, 0});
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    expectVec(slerp(a, b, 2) * Vec3::forward(), Vec3::right());  // clamped
    expectVec(slerp(a, b, 0.5f) * Vec3::forward(), Vec3{0.7071f, 0, 0.7071f});
}

}  // namespace
}  // namespace cy
