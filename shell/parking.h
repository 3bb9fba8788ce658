// Truck parking levels: the level manager that watches the parking spot,
// counts collisions, runs the countdown and scores the parking; the trigger
// volumes around the spot and the obstacles that count hits.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"
#include "shell/progress.h"

namespace cy {

class ParkingManager : public Component {
public:
    // Occupancy flags: four corners, front and back markers.
    bool corner2 = false, corner3 = false, corner4 = false, corner1 = false;
    bool frontInside = false, backInside = false;
    SceneObject* finishPanel = nullptr;     // the level-won panel
    SceneObject* countdownPanel = nullptr;  // the 3-2-1 panel
    SceneObject* drivingControls = nullptr;     // on-screen driving controls
    SceneObject* failedPanel = nullptr;
    int coinsForNoHits = 3, coinsForOneHit = 2, coinsForTwoHits = 1, coinsForThreeHits = 0;  // coins
    bool parked = false;
    bool finished = false;
    bool scored = false;
    bool canLoad = true;
    float endTime = 0;  // s, game time when the 3-2-1 count reaches 0
    TextLabel* countdownText = nullptr;
    TextLabel* collisionCountText = nullptr;
    TextLabel* finishScoreText = nullptr;
    TextLabel* finishTitle = nullptr;     // the finish menu's title, which a give-up changes
    std::string giveUpTitle = "Given up";
    int collisionCount = 0;
    MeshRenderer* spotRenderer = nullptr;
    SceneObject* hint = nullptr;
    SoundEmitter* alarmSound = nullptr;
    SceneObject* oneStar = nullptr;
    SceneObject* twoStars = nullptr;
    SceneObject* threeStars = nullptr;
    std::string successClip = "success", lostClip = "fail";
    SoundEmitter* clipPlayer = nullptr;
    bool timeLimit = false;
    SceneObject* timeLimitPanel = nullptr;
    TextLabel* bestTime = nullptr;
    TextLabel* currentTime = nullptr;
    TextLabel* clockLabel = nullptr;
    float seconds = 59;  // countdown seconds within the minute
    float minutes = 0;
    bool harbourKeys = false;  // the bought harbour map keeps its own progress

    void start() override;
    void update() override;

    void showFinishPanel();
    void nextLevel();
    // A counted hit on an obstacle (the collision items call it).
    void countCollision();

    template <class B> static void describe(B& t) {
        t.field("t1", &ParkingManager::corner2).field("t2", &ParkingManager::corner3).field("t3", &ParkingManager::corner4)
            .field("t0", &ParkingManager::corner1).field("tFront", &ParkingManager::frontInside)
            .field("tBack", &ParkingManager::backInside).field("FinishMenu", &ParkingManager::finishPanel)
            .field("TimerCountMen", &ParkingManager::countdownPanel).field("Controller", &ParkingManager::drivingControls)
            .field("FailedMenu", &ParkingManager::failedPanel)
            .field("CollisionScore0", &ParkingManager::coinsForNoHits, {.unit = "coins"})
            .field("CollisionScore1", &ParkingManager::coinsForOneHit, {.unit = "coins"})
            .field("CollisionScore2", &ParkingManager::coinsForTwoHits, {.unit = "coins"})
            .field("CollisionScore3", &ParkingManager::coinsForThreeHits, {.unit = "coins"})
            .field("isFinish", &ParkingManager::parked).field("FinisheD", &ParkingManager::finished)
            .field("Score", &ParkingManager::scored).field("canLoadinnn", &ParkingManager::canLoad)
            .field("endTime", &ParkingManager::endTime, {.unit = "s"})
            .field("CountDownText", &ParkingManager::countdownText)
            .field("CollistionCountText", &ParkingManager::collisionCountText)
            .field("FinishScoreText", &ParkingManager::finishScoreText)
            .field("finishTitle", &ParkingManager::finishTitle).field("giveUpTitle", &ParkingManager::giveUpTitle)
            .field("CollisionCount", &ParkingManager::collisionCount)
            .field("ParkRenderer", &ParkingManager::spotRenderer).field("Helper", &ParkingManager::hint)
            .field("AlarmSound", &ParkingManager::alarmSound).field("star1", &ParkingManager::oneStar)
            .field("star2", &ParkingManager::twoStars).field("star3", &ParkingManager::threeStars)
            .field("clipSucces", &ParkingManager::successClip).field("clipLost", &ParkingManager::lostClip)
            .field("timeLimit", &ParkingManager::timeLimit).field("TimeDownMenu", &ParkingManager::timeLimitPanel)
            .field("bestTime", &ParkingManager::bestTime).field("currentTime", &ParkingManager::currentTime)
            .field("_text", &ParkingManager::clockLabel).field("seconds", &ParkingManager::seconds, {.unit = "s"})
            .field("minutes", &ParkingManager::minutes, {.unit = "min"})
            .field("harbourKeys", &ParkingManager::harbourKeys);
        t.op("finishx", &ParkingManager::showFinishPanel).op("levelbasarili", &ParkingManager::nextLevel);
    }

    // Won, given up or out of time: nothing more is counted.
    bool levelOver() const { return finished || !enabled(); }

    // The level keys this manager scores under: the truck's, or the harbour map's.
    const LevelFamily& family() const { return harbourKeys ? kHarbourFamily : kTruckFamily; }

private:
    void countDown();
    void timeFailed();
    std::string readBestTime();
    std::string readCurrentTime();
    Routine setup();
    // "Star" + the level index, with the family's suffix: "Star2", "Stariki2".
    std::string levelKey(const char* prefix);
    void finishCheck();
    void bestTimeUpdate();
    void playClip(const std::string& clip);
};

// The level manager of the scene: the component on the object tagged "Manager".
ParkingManager* findLevelManager(Engine& e);
// Freezes the vehicle: the body of the object tagged "Player" turns kinematic.
void freezePlayer(Engine& e);
void setPlayerFrozen(Engine& e, bool frozen);

// A corner of the spot: sets its flag while the truck or trailer stays inside.
class ParkingTrigger : public Component {
public:
    int corner = 1;  // 1..4: which corner flag
    ParkingManager* manager = nullptr;

    void onTriggerStay(const TriggerInfo& i) override { set(i, true); }
    void onTriggerExit(const TriggerInfo& i) override { set(i, false); }

    template <class B> static void describe(B& t) {
        t.field("tNum", &ParkingTrigger::corner).field("tManager", &ParkingTrigger::manager);
    }

private:
    void set(const TriggerInfo& i, bool on);
};

enum class TriggerType { Front = 0, Back = 1 };

// The front or back marker of the spot.
class TriggerFrontBack : public Component {
public:
    ParkingManager* manager = nullptr;
    TriggerType triggerType = TriggerType::Front;

    void onTriggerEnter(const TriggerInfo& i) override { set(i, true); }
    void onTriggerExit(const TriggerInfo& i) override { set(i, false); }

    template <class B> static void describe(B& t) {
        t.field("manager", &TriggerFrontBack::manager).field("triggerType", &TriggerFrontBack::triggerType);
    }

private:
    void set(const TriggerInfo& i, bool on);
};

// An obstacle that counts the player's hits, each item once per 3 seconds.
class CollisionItem : public Component {
public:
    ParkingManager* triggerManager = nullptr;
    bool coolingDown = false;  // true while cooling down

    void start() override;
    void onCollisionEnter(const CollisionInfo& i) override;

    template <class B> static void describe(B& t) {
        t.field("triggerManager", &CollisionItem::triggerManager).field("CanCollid", &CollisionItem::coolingDown);
    }

protected:
    virtual void hit() {}

private:
    Routine coolDown();
};

// A parked car: as an obstacle, plus blinking alarm lights and its own alarm sound.
class CollisionItemCar : public CollisionItem {
public:
    std::vector<Light*> alarmLights;
    float blinkDelay = 1;  // s

    template <class B> static void describe(B& t) {
        CollisionItem::describe(t);
        t.field("AlarmLights", &CollisionItemCar::alarmLights)
            .field("AlarmDelay", &CollisionItemCar::blinkDelay, {.unit = "s"});
    }

protected:
    void hit() override;

private:
    Routine alarm();
};

void registerParkingTypes();

}  // namespace cy
