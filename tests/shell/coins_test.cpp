// Coins: the completion bonus, the displays, the bonus offer and the second map.
#include <gtest/gtest.h>

#include "shell/coins.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// Checks the coin components by loading small scenes and comparing the saved "Coins" value with
// labels, active objects and buttons. Coins are set in the world's prefs, mostly before the scene
// loads, and frames are then run so the components can react. Prefs outlast a scene load within
// one world, which the bonus offer's count of starts relies on.
TEST(Coins, TheCompletionBonusPaysOnceAndStopsTheCountdown) {
    test::TestWorld w;
    w.prefs().setInt("Coins", 1400);
    ASSERT_TRUE(w.load("s", R"({"objects": [
      {"name": "Clock", "components": [{"type": "TimeDown", "minutes": 1}]},
      {"name": "Won", "active": false, "components": [{"type": "paraekle", "para": "Won/Coins", "paras": "Won/Bonus", "sure": "Clock"}],
       "children": [{"name": "Coins", "components": [{"type": "TextLabel"}]}, {"name": "Bonus", "active": false}]}]})"));
    w.frames(2);
    auto* clock = w.component<CountdownClock>("Clock");
    // Activating the object is what pays: 1400 + 1000 = 2400 one frame later.
    w.find("Won")->setActive(true);
    w.frames(1);
    EXPECT_EQ(w.prefs().getInt("Coins"), 2400);
    EXPECT_FALSE(clock->enabled());
    float left = clock->seconds;
    EXPECT_EQ(w.component<TextLabel>("Won/Coins")->text, "2400$");
    EXPECT_FALSE(w.find("Won/Bonus")->activeSelf());
    // The bonus object is still hidden after the first frame and must show within the next 1.02
    // seconds; the stopped clock must not move meanwhile.
    w.run(1.02f);
    EXPECT_TRUE(w.find("Won/Bonus")->activeSelf());
    EXPECT_EQ(clock->seconds, left);
    // A reward elsewhere shows on the next frame.
    w.prefs().setInt("Coins", 3400);
    w.frames(1);
    EXPECT_EQ(w.component<TextLabel>("Won/Coins")->text, "3400$");
}

TEST(Coins, TheOnDemandDisplayWaitsForRefresh) {
    test::TestWorld w;
    w.prefs().setInt("Coins", 5);
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "C", "components": [{"type": "TextLabel"}, {"type": "parax", "para": "C"}]}]})"));
    w.frames(1);
    w.prefs().setInt("Coins", 6);
    w.frames(1);
    EXPECT_EQ(w.component<TextLabel>("C")->text, "5");
    // refresh() writes the label itself: no frame runs between this call and the check.
    w.component<CoinDisplay>("C")->refresh();
    EXPECT_EQ(w.component<TextLabel>("C")->text, "6");
}

TEST(Coins, TheBonusOfferShowsOnEverySecondStart) {
    test::TestWorld w;
    std::vector<bool> shown;
    // The scene is loaded four times in one world, so the count can only carry over through what
    // is kept outside the scene.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "O", "components": [{"type": "odulhesap", "reward": "R"}]},
                                                {"name": "R", "active": false}]})"));
        w.frames(1);
        shown.push_back(w.find("R")->activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
    // After an even number of starts the counter's key is gone, so the next start counts from the
    // beginning.
    EXPECT_FALSE(w.prefs().hasKey("sayi"));
}

class SecondMap : public ::testing::Test {
protected:
    // Coins must be set before the load. The one frame lets the shop set up its buttons and label
    // before a test looks at them.
    void open(int coins) {
        w.prefs().setInt("Coins", coins);
        ASSERT_TRUE(w.load("giris", R"({"objects": [
          {"name": "Shop", "components": [{"type": "modkontrol", "map2": "Map2", "buy": "Buy", "play": "Play",
                                           "shopac": "NotEnough", "para": "Coins", "ses": "Shop"},
                                          {"type": "SoundEmitter", "clip": "coin"}]},
          {"name": "Map2"}, {"name": "Buy"}, {"name": "NotEnough", "active": false},
          {"name": "Play", "components": [{"type": "UiButton"}]}, {"name": "Coins", "components": [{"type": "TextLabel"}]}]})"));
        w.frames(1);
        shop = w.component<MapShop>("Shop");
    }
    test::TestWorld w;
    MapShop* shop = nullptr;
};

TEST_F(SecondMap, TooFewCoinsShowsTheShop) {
    // One coin short of the price of 20000. A refused purchase must change neither the coins nor
    // the "map2" key.
    open(19999);
    EXPECT_FALSE(w.component<UiButton>("Play")->interactable);
    EXPECT_FALSE(w.find("Map2")->activeSelf());
    shop->purchase();
    EXPECT_TRUE(w.find("NotEnough")->activeSelf());
    EXPECT_EQ(w.prefs().getInt("Coins"), 19999);
    EXPECT_EQ(w.prefs().getInt("map2"), 0);
}

TEST_F(SecondMap, BuyingTakesThePriceOnlyOnce) {
    // Enough for two purchases, so a double charge would show as 5000 instead of 25000.
    open(45000);
    shop->purchase();
    // No frame has run since the first press, so the shop must refuse on what the purchase
    // recorded, not on a button hidden later.
    shop->purchase();  // a second press in the same frame
    EXPECT_EQ(w.prefs().getInt("Coins"), 25000);
    EXPECT_EQ(w.prefs().getInt("map2"), 1);
    w.frames(1);
    shop->purchase();  // and after the purchase
    EXPECT_EQ(w.prefs().getInt("Coins"), 25000);
    EXPECT_TRUE(w.find("Map2")->activeSelf());
    EXPECT_FALSE(w.find("Buy")->activeSelf());
    EXPECT_TRUE(w.component<UiButton>("Play")->interactable);
    EXPECT_EQ(w.component<TextLabel>("Coins")->text, "25000");
}

// Coins earned while the notice shows (an ad), then the purchase: the notice goes with it.
TEST_F(SecondMap, BuyingPutsAwayTheNotEnoughNotice) {
    open(19999);
    shop->purchase();
    EXPECT_TRUE(w.find("NotEnough")->activeSelf());
    // Raised past the price while the notice is up; the next purchase must read the new amount and
    // hide the notice at once.
    w.prefs().setInt("Coins", 20999);
    shop->purchase();
    EXPECT_FALSE(w.find("NotEnough")->activeSelf());
    EXPECT_EQ(w.prefs().getInt("map2"), 1);
    // Runs half a second past the notice's time in steps of 0.02 seconds, so a timer left running
    // would have fired by then.
    w.frames(static_cast<int>((kNoticeSeconds + 0.5f) / 0.02f));  // its timer was cancelled: nothing more
    EXPECT_FALSE(w.find("NotEnough")->activeSelf());
}

TEST_F(SecondMap, ExactlyThePriceLeavesZero) {
    // The edge of the price check: having exactly 20000 is enough.
    open(20000);
    shop->purchase();
    EXPECT_EQ(w.prefs().getInt("Coins"), 0);
    EXPECT_EQ(w.prefs().getInt("map2"), 1);
}

}  // namespace
}  // namespace cy
