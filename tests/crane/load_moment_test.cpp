// The load chart's lookup and the readout's colour bands.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "crane/load_moment.h"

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

}  // namespace
}  // namespace cy
