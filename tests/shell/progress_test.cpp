// Saved progress: the first-run keys, erasing, and the menu's small components.
#include <gtest/gtest.h>

#include "shell/menu.h"
#include "shell/progress.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// The starting score of 900 differs from the default of 1400 that StartingScoreDefaultsTo1400
// checks, so a read of 900 proves the scene's own field was used. Quit starts inactive, so the
// first Escape has to show it.
const char* kMenu = R"({"objects": [
  {"name": "Menu", "components": [{"type": "MainUtility", "startingScore": 900, "exitMenu": "Quit"}, {"type": "giris"}]},
  {"name": "Quit", "active": false}]})";

// Loading the scene is enough to run the initialiser, so the test steps no frame of its own before
// it reads the store.
TEST(FirstRun, WritesTheDefaultsOnce) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", kMenu));
    PrefsStore& s = w.prefs();
    const std::pair<const char*, int> expected[] = {
        {"FirstRun", 3}, {"CarLevelNum", 1}, {"BusLevelNum", 1}, {"TruckLevelNumforklift", 1},
        {"TruckLevelNum", 1}, {"TruckColor0", 0}, {"TruckColor1", 1}, {"AmbientSound", 3}, {"Sea", 3},
        {"Car0", 3}, {"Bus0", 3}, {"Truck0", 3}, {"Coins", 900}, {"LevelXP", 1}, {"0Ring0", 3},
        {"9Roof0", 3}, {"4Guard0", 3}, {"TruckLevelNumvinc", 0}, {"TruckLevelNumTraktor", 0}};
    for (auto& [k, v] : expected) EXPECT_EQ(s.getInt(k), v) << k;
    // The list above samples 19 names; the total of 64 catches a key that is missing or extra
    // among the rest.
    EXPECT_EQ(s.size(), 14u + 50u);
    // Already initialised: nothing is written again, even with no coins left.
    s.setInt("Coins", 0);
    // The reload gives the initialiser a second chance to run. The 0 has to survive it, or a
    // player who spent everything would get the 900 back at each visit to the menu.
    ASSERT_TRUE(w.engine->loadSceneNow("giris"));
    EXPECT_EQ(s.getInt("Coins"), 0);
    // After an erase-all the next menu writes them again.
    s.deleteAll();
    ASSERT_TRUE(w.engine->loadSceneNow("giris"));
    EXPECT_EQ(s.getInt("Coins"), 900);
}

// A store that loses every write after the first `kept`, as a game killed mid-way would.
class CutStore : public PrefsStore {
public:
    // Keeps a reference to the inner store, which must outlive this wrapper. What gets through
    // stays in that store, ready for the next start to find.
    CutStore(PrefsStore& inner, int kept) : inner_(inner), left_(kept) {}
    int getInt(std::string_view k) const override { return inner_.getInt(k); }
    float getFloat(std::string_view k) const override { return inner_.getFloat(k); }
    bool hasKey(std::string_view k) const override { return inner_.hasKey(k); }
    // Each set call uses up one of the kept writes, ints and floats from the same count. With kept
    // = 1 the first call sees 1 > 0 and is stored; the second sees 0 > 0, returns false and never
    // reaches the inner store.
    bool setInt(std::string_view k, int v) override { return left_-- > 0 && inner_.setInt(k, v); }
    bool setFloat(std::string_view k, float v) override { return left_-- > 0 && inner_.setFloat(k, v); }
    bool deleteKey(std::string_view k) override { return inner_.deleteKey(k); }
    bool deleteAll() override { return inner_.deleteAll(); }
    bool flush() override { return true; }
    // Apart from the false that a lost set returns, the wrapper reports a healthy store with
    // nothing waiting to be saved.
    bool retryPending() override { return true; }
    std::size_t unsavedChanges() const override { return 0; }
    bool saving() const override { return true; }
    std::size_t size() const override { return inner_.size(); }

private:
    PrefsStore& inner_;
    int left_;
};

TEST(FirstRun, AFirstRunCutShortIsWrittenWholeAtTheNextStart) {
    // The cuts run from no write at all to 63, one short of the 64 keys of a whole run, so even a
    // single missing key must not pass for a finished run.
    for (int kept : {0, 1, 5, 13, 40, 63}) {
        SCOPED_TRACE(kept);
        auto disk = PrefsStore::inMemory();
        CutStore killed(*disk, kept);
        runFirstRunInitialiser(killed, 900);
        // The second run goes straight to the disk, where nothing is lost. Its true result means
        // the defaults were written, not skipped as already there.
        EXPECT_TRUE(runFirstRunInitialiser(*disk, 900)) << "the next start took a half-written run as done";
        // Keys left by the cut run are overwritten, not doubled, so the total is the same as after
        // one whole run.
        EXPECT_EQ(disk->size(), 14u + 50u);
        const std::pair<const char*, int> some[] = {{"FirstRun", 3}, {"CarLevelNum", 1}, {"AmbientSound", 3},
                                                    {"Truck0", 3},   {"Coins", 900},     {"LevelXP", 1},
                                                    {"9Roof0", 3}};
        for (auto& [k, v] : some) EXPECT_EQ(disk->getInt(k), v) << k;
    }
}

TEST(FirstRun, StartingScoreDefaultsTo1400) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", R"({"objects": [{"components": [{"type": "MainUtility"}]}]})"));
    EXPECT_EQ(w.prefs().getInt("Coins"), 1400);
}

// Each pass builds a new world, so coins and wiped keys from one setting cannot leak into the
// other. With shortcuts on, E adds 14000 to the starting 900, giving 14900; with them off the
// coins stay at 900.
TEST(MenuKeys, DeveloperShortcutsAreOffUnlessTheSettingsSayOn) {
    for (bool dev : {false, true}) {
        test::TestWorld w;
        w.engine->settings().developerShortcuts = dev;
        ASSERT_TRUE(w.load("giris", kMenu));
        w.frames(1);
        w.engine->input().keyDown(key::letter('e'));
        w.frames(1);
        w.engine->input().keyUp(key::letter('e'));
        EXPECT_EQ(w.prefs().getInt("Coins"), dev ? 900 + 14000 : 900);
        w.engine->input().keyDown(key::letter('h'));
        w.frames(1);
        // 3 is the value the first run writes. After a wipe the key reads 0, and it stays so here
        // because the menu scene is not loaded again.
        EXPECT_EQ(w.prefs().getInt("FirstRun"), dev ? 0 : 3) << "H wipes progress only for developers";
    }
}

TEST(MenuKeys, EscapeFlipsTheQuitDialog) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", kMenu));
    w.frames(1);
    for (bool expected : {true, false}) {
        // Press and release each get their own frame, so the second pass counts as a new press and
        // not as a key still held.
        w.engine->input().keyDown(key::Escape);
        w.frames(1);
        w.engine->input().keyUp(key::Escape);
        w.frames(1);
        EXPECT_EQ(w.find("Quit")->activeSelf(), expected);
    }
}

TEST(MenuLinks, StorePagesComeFromTheSettings) {
    test::TestWorld w;
    std::vector<std::string> opened;
    // The opener only records the address and reports success, so the test can count what would
    // have been opened without leaving the process.
    w.engine->setUrlOpener([&](const std::string& u) { opened.push_back(u); return true; });
    w.engine->settings().values["store.rate_app_id"] = "com.example.crane";
    w.engine->settings().values["store.more_games_id"] = "x; rm -rf /";
    ASSERT_TRUE(w.load("giris", kMenu));
    auto* g = w.component<StoreLinks>("Menu");
    g->rate();
    g->more();  // not an application id: nothing opens
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "market://details?id=com.example.crane");
    // The refusal is logged under the setting's name, which tells whoever edits the settings which
    // value to correct.
    EXPECT_TRUE(w.log().contains("more_games_id"));
}

// Help and privacy links name a setting; only what the engine allows is opened.
TEST(MenuLinks, LinksByNameComeFromTheSettings) {
    test::TestWorld w;
    std::vector<std::string> opened;
    w.engine->setUrlOpener([&](const std::string& u) { opened.push_back(u); return true; });
    w.engine->settings().values["links.help"] = "https://craneyard.example/help";
    w.engine->settings().values["links.privacy"] = "file:///etc/passwd";
    ASSERT_TRUE(w.load("giris", kMenu));
    auto* u = w.component<MainUtility>("Menu");
    // The argument is the name of a setting, not an address; the address is looked up from it.
    u->openUrl("links.help");
    u->openUrl("links.privacy");  // not https: refused
    u->openUrl("links.faq");      // not set: a warning, nothing opens
    // Comparing the whole list shows both that the help link opened once and that neither of the
    // other two got through.
    ASSERT_EQ(opened, std::vector<std::string>{"https://craneyard.example/help"});
    EXPECT_TRUE(w.log().contains("links.faq"));
    EXPECT_TRUE(w.log().contains("refused"));
}

TEST(InfoPanels, TheSecondPassCollectsPanelsShownWithinFiveSeconds) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [
      {"name": "K", "components": [{"type": "kapatyeni"}]},
      {"name": "Early", "tag": "bilgi"},
      {"name": "AtThree", "tag": "bilgi", "active": false},
      {"name": "AtSix", "tag": "bilgi", "active": false}]})"));
    auto* k = w.component<InfoPanelGroup>("K");
    k->hideAll();  // before the list is collected: nothing
    EXPECT_TRUE(w.find("Early")->activeSelf());
    w.frames(1);
    // Only Early is active in the first frame, so the first pass leaves out the two inactive
    // panels even though they carry the same tag.
    EXPECT_EQ(k->panels.size(), 1u);
    w.run(3);
    w.find("AtThree")->setActive(true);
    w.run(3);
    // About six seconds have passed, so the second pass is over and this panel joins no list. That
    // is why hideAll leaves it showing below.
    w.find("AtSix")->setActive(true);
    k->hideAll();
    EXPECT_FALSE(w.find("Early")->activeSelf());
    EXPECT_FALSE(w.find("AtThree")->activeSelf());
    EXPECT_TRUE(w.find("AtSix")->activeSelf());
    // A hidden panel stays in the list; otherwise showAll could not bring it back.
    k->showAll();
    EXPECT_TRUE(w.find("AtThree")->activeSelf());
}

TEST(EraseAll, ASceneWithItErasesTheStore) {
    test::TestWorld w;
    // The key is written before the scene loads, so there is something to erase.
    w.prefs().setInt("Coins", 5);
    ASSERT_TRUE(w.load("s", R"({"objects": [{"components": [{"type": "delete"}]}]})"));
    w.frames(1);
    EXPECT_EQ(w.prefs().size(), 0u);
}

// Seconds are cut, not rounded: 7.9 gives 02:07 and 9.99 gives 09.
TEST(BestTime, Text) {
    struct Case { float m, s; const char* text; };
    const Case cases[] = {{0, 0, "00:00"}, {2, 7.9f, "02:07"}, {12, 45, "12:45"}, {0, 9.99f, "09"}, {0, 10, "10"}};
    for (auto& c : cases) {
        std::string t = bestTimeText(c.m, c.s);
        EXPECT_NE(t.find(c.text), std::string::npos) << t;
    }
    // The table only looks for a piece of the text, and "09" would also match "09:00", so these
    // two check the whole string.
    EXPECT_EQ(bestTimeText(0, 9.99f), "00:09");
    EXPECT_EQ(bestTimeText(0, 10), "00:10");
}

}  // namespace
}  // namespace cy
