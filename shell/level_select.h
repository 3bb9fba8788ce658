// Level selection screens of the menu: which levels are locked, the stars (and on
// the crane and tractor screens the best times) of each level, and what a level button does.
#pragma once

#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "shell/progress.h"

namespace cy {

class LevelSelectBase : public Component {
public:
    std::vector<SceneObject*> locks;  // one lock overlay per level
    int openLevels = 0;                     // the count read from the store
    int chosenLevel = 0;                   // the last accepted level index
    SceneObject* completeBadge = nullptr;  // shown once every level of the family is done
    SceneObject* skipOffer = nullptr;      // the skip-a-level offer: hidden once every level is open
    // Each level's best stars (first, second and third star image) and best time, where
    // the screen shows them.
    std::vector<SceneObject*> firstStars, secondStars, thirdStars;
    std::vector<TextLabel*> bestTime;

    void start() override;
    void selectLevel(int id);
    void startChosenLevel();
    void refreshLocks() { unlockDisplay(); }

    template <class B> static void describe(B& t) {
        t.field("Locks", &LevelSelectBase::locks)
            .field("temp", &LevelSelectBase::openLevels)
            .field("tempID", &LevelSelectBase::chosenLevel)
            .field("completeBadge", &LevelSelectBase::completeBadge)
            .field("skipOffer", &LevelSelectBase::skipOffer);
        t.op("SelectLevel", &LevelSelectBase::selectLevel).op("SelectLevelNow", &LevelSelectBase::startChosenLevel);
    }

protected:
    LevelSelectBase(LevelFamily family, const char* levelScene) : family_(family), levelScene_(levelScene) {}
    void unlockDisplay();
    // The open-level count as this screen sees it.
    virtual int openCount();
    const char* countKey() const { return family_.countKey; }
    const LevelFamily& family() const { return family_; }
    void showRecords();
    template <class B> static void describeStars(B& t) {
        t.field("star1Level", &LevelSelectBase::firstStars)
            .field("star2Level", &LevelSelectBase::secondStars)
            .field("star3Level", &LevelSelectBase::thirdStars);
    }

private:
    LevelFamily family_;
    const char* levelScene_;  // loaded on selection; none on the crane and tractor screens
};

class LevelSelect : public LevelSelectBase {
public:
    LevelSelect() : LevelSelectBase(kTruckFamily, "oyun") {}
    template <class B> static void describe(B& t) {
        LevelSelectBase::describe(t);
        describeStars(t);
        t.op("check", &LevelSelect::refreshLocks);
    }
};

class LevelSelectForklift : public LevelSelectBase {
public:
    LevelSelectForklift() : LevelSelectBase(kForkliftFamily, "oyun2") {}
    template <class B> static void describe(B& t) {
        LevelSelectBase::describe(t);
        t.op("check", &LevelSelectForklift::refreshLocks);
    }
};

// The harbour map's grid, in the shop's map entry: its own keys, and its first level
// open once the map is bought.
class LevelSelectHarbour : public LevelSelectBase {
public:
    LevelSelectHarbour() : LevelSelectBase(kHarbourFamily, "harbour") {}
    template <class B> static void describe(B& t) {
        LevelSelectBase::describe(t);
        t.op("check", &LevelSelectHarbour::refreshLocks);
    }

protected:
    int openCount() override;
};

// The crane and tractor screens also show each level's stars and best time.
// Play starts the level at the index: its button shows in the highlight colour, so a
// tap on a level shows what Play will start.
class LevelSelectRated : public LevelSelectBase {
public:
    std::vector<UiButton*> levelButtons;  // one per level
    Color chosen = Color::bytes(242, 165, 22, 255);
    Color other = Color::bytes(44, 58, 76, 240);

    void start() override;
    void update() override;

    template <class B> static void describe(B& t) {
        LevelSelectBase::describe(t);
        describeStars(t);
        t.field("bestTime", &LevelSelectBase::bestTime)
            .field("levelButtons", &LevelSelectRated::levelButtons)
            .field("chosen", &LevelSelectRated::chosen)
            .field("other", &LevelSelectRated::other);
    }

protected:
    using LevelSelectBase::LevelSelectBase;
    // These counts start at 0 and grow by one per level won, while Play starts the level
    // at the index: the first level and the one after each win are open.
    int openCount() override { return LevelSelectBase::openCount() + 1; }
};

class LevelSelectCrane : public LevelSelectRated {
public:
    LevelSelectCrane() : LevelSelectRated(kCraneFamily, nullptr) {}
};

class LevelSelectTractor : public LevelSelectRated {
public:
    LevelSelectTractor() : LevelSelectRated(kTractorFamily, nullptr) {}
};

// The truck and forklift lock lists, refreshed by buttons.
class LockRefresher : public Component {
public:
    std::vector<SceneObject*> truckLocks, forkliftLocks;
    int openLevels = 0;

    void refreshTruckLocks();
    void refreshForkliftLocks();

    template <class B> static void describe(B& t) {
        t.field("Locks1", &LockRefresher::truckLocks).field("Locks2", &LockRefresher::forkliftLocks).field("temp", &LockRefresher::openLevels);
        t.op("checkk1", &LockRefresher::refreshTruckLocks).op("checkk2", &LockRefresher::refreshForkliftLocks);
    }
};

// Hides the lock of every level below `count`; nothing is ever re-locked.
void unlockLocks(const std::vector<SceneObject*>& locks, int count);

// The level objects of a level scene: every one hidden but the saved index.
class LevelLoaderBase : public Component {
public:
    std::vector<SceneObject*> levels;  // position = level index

    void start() override;

    template <class B> static void describe(B& t) { t.field("Levels", &LevelLoaderBase::levels); }

protected:
    explicit LevelLoaderBase(const char* indexKey) : indexKey_(indexKey) {}

private:
    const char* indexKey_;
};

class LevelLoaderDozer : public LevelLoaderBase {
public:
    LevelLoaderDozer() : LevelLoaderBase(kTruckFamily.indexKey) {}
};
class LevelLoaderForklift : public LevelLoaderBase {
public:
    LevelLoaderForklift() : LevelLoaderBase(kForkliftFamily.indexKey) {}
};
class LevelLoaderTractor : public LevelLoaderBase {
public:
    LevelLoaderTractor() : LevelLoaderBase(kTractorFamily.indexKey) {}
};
class LevelLoaderCrane : public LevelLoaderBase {
public:
    LevelLoaderCrane() : LevelLoaderBase(kCraneFamily.indexKey) {}
};
class LevelLoader : public LevelLoaderBase {
public:
    LevelLoader() : LevelLoaderBase(kCraneFamily.indexKey) {}
};
class LevelLoaderHarbour : public LevelLoaderBase {
public:
    LevelLoaderHarbour() : LevelLoaderBase(kHarbourFamily.indexKey) {}
};

void registerLevelTypes();

}  // namespace cy
