#include "shell/level_select.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "shell/settings_screen.h"

namespace cy {

void unlockLocks(const std::vector<SceneObject*>& locks, int count) {
    for (int i = 0; i < count && i < static_cast<int>(locks.size()); ++i)
        if (locks[i]) locks[i]->setActive(false);
}

int LevelSelectBase::openCount() { return prefs().getInt(family_.countKey); }

int LevelSelectHarbour::openCount() {
    // A bought map opens at its first level (also for maps bought before it kept its own keys).
    if (prefs().getInt("map2") == 1 && LevelSelectBase::openCount() < 1) prefs().setInt(kHarbourFamily.countKey, 1);
    return LevelSelectBase::openCount();
}

void LevelSelectBase::unlockDisplay() {
    openLevels = openCount();
    unlockLocks(locks, openLevels);
    // Replays raise the count too: only a win of the last level shows the badge.
    if (completeBadge) completeBadge->setActive(lastLevelWon(prefs(), family_, static_cast<int>(locks.size())));
    if (skipOffer) skipOffer->setActive(openLevels < static_cast<int>(locks.size()));
}

void LevelSelectBase::start() {
    unlockDisplay();
    showRecords();
    // Past the family's last level (all done): Play starts the last one again, not an
    // empty scene that sends the player straight back here.
    int levels = static_cast<int>(locks.size());
    if (levels > 0 && prefs().getInt(family_.indexKey) >= levels) prefs().setInt(family_.indexKey, levels - 1);
}

void LevelSelectBase::selectLevel(int id) {
    if (id >= openLevels) return;  // locked: ignored without a word
    chosenLevel = id;
    prefs().setInt(family_.indexKey, id);
    if (!levelScene_) return;  // crane and tractor: a separate button starts the level
    log().info("asdasdasdad");
    engine().loadSceneBehindLoadingScreen(levelScene_);
}

void LevelSelectBase::startChosenLevel() {
    prefs().setInt(family_.indexKey, chosenLevel);
    if (levelScene_) engine().reloadActiveScene();
}

// The family's own records: another family's stars under the same level number are not
// this level's.
void LevelSelectBase::showRecords() {
    PrefsStore& s = prefs();
    auto setStar = [](std::vector<SceneObject*>& list, std::size_t i, bool on) {
        if (i < list.size() && list[i]) list[i]->setActive(on);
    };
    std::size_t levels = std::max(bestTime.size(), firstStars.size());
    for (std::size_t i = 0; i < levels; ++i) {
        int level = static_cast<int>(i);
        if (i < bestTime.size() && bestTime[i])
            bestTime[i]->text = bestTimeText(s.getFloat(familyKey("TruckMinutes", family_, level)),
                                             s.getFloat(familyKey("TruckSeconds", family_, level)));
        int stars = s.getInt(familyKey("Star", family_, level));
        if (stars < 0 || stars > 3) continue;  // anything else keeps what the scene set
        setStar(firstStars, i, stars >= 1);
        setStar(secondStars, i, stars >= 2);
        setStar(thirdStars, i, stars >= 3);
    }
}

void LevelSelectRated::start() {
    log().info("suanki level" + std::to_string(prefs().getInt(countKey())));
    LevelSelectBase::start();
}

void LevelSelectRated::update() { highlightChosen(levelButtons, prefs().getInt(family().indexKey), chosen, other); }

void LockRefresher::refreshTruckLocks() {
    openLevels = prefs().getInt(kTruckFamily.countKey);
    unlockLocks(truckLocks, openLevels);
}

void LockRefresher::refreshForkliftLocks() {
    openLevels = prefs().getInt(kForkliftFamily.countKey);
    unlockLocks(forkliftLocks, openLevels);
}

void LevelLoaderBase::start() {
    for (SceneObject* l : levels)
        if (l) l->setActive(false);
    int index = prefs().getInt(indexKey_);
    if (index >= 0 && index < static_cast<int>(levels.size())) {
        if (levels[index]) levels[index]->setActive(true);
        return;
    }
    // Past the family's last level: back to the menu, where the family shows as done,
    // rather than an empty scene. The saved keys stay as they are.
    log().info("no level " + std::to_string(index + 1) + " here: every level is done, back to the menu");
    engine().loadSceneBehindLoadingScreen("giris");
}

void registerLevelTypes() {
    auto& r = TypeRegistry::global();
    r.add<LevelSelect>("LevelSelect");
    r.add<LevelSelectForklift>("LevelSelectForklift");
    r.add<LevelSelectCrane>("LevelSelectvinc");
    r.add<LevelSelectTractor>("LevelSelectTraktor");
    r.add<LevelSelectHarbour>("LevelSelectHarbour");
    r.add<LockRefresher>("check");
    r.add<LevelLoader>("LevelLoader");
    r.add<LevelLoaderDozer>("LevelLoaderDozer");
    r.add<LevelLoaderForklift>("LevelLoaderForklift");
    r.add<LevelLoaderTractor>("LevelLoaderTraktor");
    r.add<LevelLoaderCrane>("LevelLoadervinc");
    r.add<LevelLoaderHarbour>("LevelLoaderHarbour");
}

}  // namespace cy
