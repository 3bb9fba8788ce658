// The load chart's lookup and the readout's colour bands.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "crane/load_moment.h"
#include "tests/crane/crane_rig.h"

namespace cy {
namespace {

TEST(LoadChart, RatedLoadFollowsTheChartAndKeepsTheMomentPastItsEnd) {
    const std::vector<float> reach{3, 5, 8}, kg{9000, 6000, 3000};
    struct Row {
        float at, rated;
    } rows[] = {
        {0, 9000},     // under the first reach: its figure
        {3, 9000},     // on a figure
        {4, 7500},     // halfway between two
        {8, 3000},     // the last
        {16, 1500},    // twice the last reach: the same moment
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Row& r : rows) EXPECT_FLOAT_EQ(ratedLoad(reach, kg, r.at), r.rated) << r.at;
}

TEST(LoadChart, ABrokenChartRatesNothing) {
    EXPECT_EQ(ratedLoad({}, {}, 4), 0);
    EXPECT_EQ(ratedLoad({3, 5}, {}, 4), 0);
    EXPECT_EQ(ratedLoad({5, 3}, {9000, 6000}, 4), 0);    // reaches must rise
    EXPECT_EQ(ratedLoad({3, 5}, {9000}, 4), 6750);       // the figures both lists have: one, then its moment
    EXPECT_EQ(ratedLoad({3, 5}, {-100, -50}, 4), 0);     // never below nothing
}

TEST(LoadChart, ColourBands) {
    struct Row {
        float percent;
        MomentBand band;
    } rows[] = {{0, MomentBand::Green},   {74.9f, MomentBand::Green}, {75, MomentBand::Amber},
                {99.9f, MomentBand::Amber}, {100, MomentBand::Red},   {400, MomentBand::Red},
                {std::numeric_limits<float>::quiet_NaN(), MomentBand::Red}};
    for (const Row& r : rows) EXPECT_EQ(momentBand(r.percent), r.band) << r.percent;
}

// What the rope carries, on the crane built in code: the hook hangs 6 m out from
// an axis at the origin; the chart rates 750 kg there.
class Readout : public test::CraneRig {
protected:
    Readout() {
        hookBody->mass = 150;
        moment = &w.engine->createObject("Moment").addComponent<LoadMoment>();
        moment->hook = hookBody;
        moment->slewAxis = &w.engine->createObject("Axis").node();
        moment->chartReach = {3, 9};
        moment->chartWheels = {1000, 500};
    }
    void hang(float rope) {
        crane->boomPivot->setLocalEulerAngles({0, 0, 0});
        headBody->node().setLocalPosition({0, 20, 6});
        crane->stowHookPressed();
        frame();
        crane->releaseHookPressed();
        crane->ropeLength = rope;
        hookScript->applyRopeLength();
        frames(300);
    }
    PhysicsBody& load(float kg) {
        SceneObject& o = w.engine->createObject("Crate");
        o.node().setPosition(hookBody->worldCenterOfMass() - Vec3{0, 1, 0});
        auto& b = o.addComponent<PhysicsBody>();
        b.mass = kg;
        o.addComponent<BoxCollider>().size = {1, 1, 1};
        moment->loads.push_back(&b);
        return b;
    }
    void attach(PhysicsBody& b) {
        auto j = std::make_unique<FixedJoint>();
        bindType(*j, typeid(FixedJoint));
        j->connectedBody = hookBody;
        b.object().addComponent(std::move(j));
    }
    LoadMoment* moment = nullptr;
};

TEST_F(Readout, ATautRopeCarriesTheHookAndWhatIsFixedToIt) {
    hang(5);
    EXPECT_NEAR(moment->reach, 6, 0.05f);
    EXPECT_NEAR(moment->rated, 750, 10);
    EXPECT_FLOAT_EQ(moment->carried, 150);
    EXPECT_NEAR(moment->percent, 20, 0.5f);
    load(1000);  // listed but not on the hook: not counted
    PhysicsBody& crate = load(600);
    attach(crate);
    frames(100);
    EXPECT_FLOAT_EQ(moment->carried, 750);
    EXPECT_NEAR(moment->percent, 100, 1.5f);
    EXPECT_FALSE(moment->outriggersSet);  // it has no pads
}

TEST_F(Readout, ASlackRopeCarriesNothing) {
    SceneObject& ground = w.engine->createObject("Ground");
    ground.node().setPosition({0, 14, 6});
    ground.addComponent<BoxCollider>().size = {40, 1, 40};
    hang(12);  // the hook lies on the ground 6 m below
    EXPECT_EQ(moment->carried, 0);
    EXPECT_EQ(moment->percent, 0);
}

}  // namespace
}  // namespace cy
