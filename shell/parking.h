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
    bool t1 = false, t2 = false, t3 = false, t0 = false;
    bool tFront = false, tBack = false;
    SceneObject* FinishMenu = nullptr;     // the level-won panel
    SceneObject* TimerCountMen = nullptr;  // the 3-2-1 panel
    SceneObject* Controller = nullptr;     // on-screen driving controls
    SceneObject* FailedMenu = nullptr;
    int CollisionScore0 = 3, CollisionScore1 = 2, CollisionScore2 = 1, CollisionScore3 = 0;  // coins
    bool isFinish = false;
    bool finished = false;
    bool Score = false;
    bool canLoad = true;
    float endTime = 0;  // s, game time when the 3-2-1 count reaches 0
    TextLabel* CountDownText = nullptr;
    TextLabel* CollistionCountText = nullptr;
    TextLabel* FinishScoreText = nullptr;
    int CollisionCount = 0;
    MeshRenderer* ParkRenderer = nullptr;
    SceneObject* Helper = nullptr;
    SoundEmitter* AlarmSound = nullptr;
    SceneObject* star1 = nullptr;
    SceneObject* star2 = nullptr;
    SceneObject* star3 = nullptr;
    std::string clipSucces = "success", clipLost = "fail";
    SoundEmitter* As = nullptr;
    bool timeLimit = false;
    SceneObject* TimeDownMenu = nullptr;
    TextLabel* bestTime = nullptr;
    TextLabel* currentTime = nullptr;
    TextLabel* _text = nullptr;
    float seconds = 59;  // countdown seconds within the minute
    float minutes = 0;
    bool harbourKeys = false;  // the bought harbour map keeps its own progress

    void start() override;
    void update() override;

    void TimeDown();
    void TimeFailed();
    void showFinishPanel();
    void nextLevel();
    std::string ReadBestTime();
    std::string readCurrentTime();
    // A counted hit on an obstacle (the collision items call it).
    void countCollision();

    template <class B> static void describe(B& t) {
        t.field("t1", &ParkingManager::t1).field("t2", &ParkingManager::t2).field("t3", &ParkingManager::t3)
            .field("t0", &ParkingManager::t0).field("tFront", &ParkingManager::tFront)
            .field("tBack", &ParkingManager::tBack).field("FinishMenu", &ParkingManager::FinishMenu)
            .field("TimerCountMen", &ParkingManager::TimerCountMen).field("Controller", &ParkingManager::Controller)
            .field("FailedMenu", &ParkingManager::FailedMenu)
            .field("CollisionScore0", &ParkingManager::CollisionScore0, {.unit = "coins"})
            .field("CollisionScore1", &ParkingManager::CollisionScore1, {.unit = "coins"})
            .field("CollisionScore2", &ParkingManager::CollisionScore2, {.unit = "coins"})
            .field("CollisionScore3", &ParkingManager::CollisionScore3, {.unit = "coins"})
            .field("isFinish", &ParkingManager::isFinish).field("FinisheD", &ParkingManager::finished)
            .field("Score", &ParkingManager::Score).field("canLoadinnn", &ParkingManager::canLoad)
            .field("endTime", &ParkingManager::endTime, {.unit = "s"})
            .field("CountDownText", &ParkingManager::CountDownText)
            .field("CollistionCountText", &ParkingManager::CollistionCountText)
            .field("FinishScoreText", &ParkingManager::FinishScoreText)
            .field("CollisionCount", &ParkingManager::CollisionCount)
            .field("ParkRenderer", &ParkingManager::ParkRenderer).field("Helper", &ParkingManager::Helper)
            .field("AlarmSound", &ParkingManager::AlarmSound).field("star1", &ParkingManager::star1)
            .field("star2", &ParkingManager::star2).field("star3", &ParkingManager::star3)
            .field("clipSucces", &ParkingManager::clipSucces).field("clipLost", &ParkingManager::clipLost)
            .field("timeLimit", &ParkingManager::timeLimit).field("TimeDownMenu", &ParkingManager::TimeDownMenu)
            .field("bestTime", &ParkingManager::bestTime).field("currentTime", &ParkingManager::currentTime)
            .field("_text", &ParkingManager::_text).field("seconds", &ParkingManager::seconds, {.unit = "s"})
            .field("minutes", &ParkingManager::minutes, {.unit = "min"})
            .field("harbourKeys", &ParkingManager::harbourKeys);
        t.op("finishx", &ParkingManager::showFinishPanel).op("levelbasarili", &ParkingManager::nextLevel);
    }

    // The level keys this manager scores under: the truck's, or the harbour map's.
    const LevelFamily& family() const { return harbourKeys ? kHarbourFamily : kTruckFamily; }

private:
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
    int tNum = 1;  // 1..4: which corner flag
    ParkingManager* tManager = nullptr;

    void onTriggerStay(const TriggerInfo& i) override { set(i, true); }
    void onTriggerExit(const TriggerInfo& i) override { set(i, false); }

    template <class B> static void describe(B& t) {
        t.field("tNum", &ParkingTrigger::tNum).field("tManager", &ParkingTrigger::tManager);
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
    bool CanCollid = false;  // true while cooling down

    void start() override;
    void onCollisionEnter(const CollisionInfo& i) override;

    template <class B> static void describe(B& t) {
        t.field("triggerManager", &CollisionItem::triggerManager).field("CanCollid", &CollisionItem::CanCollid);
    }

protected:
    virtual void hit() {}

private:
    Routine coolDown();
};

// A parked car: as an obstacle, plus blinking alarm lights and its own alarm sound.
class CollisionItemCar : public CollisionItem {
public:
    std::vector<Light*> AlarmLights;
    float AlarmDelay = 1;  // s

    template <class B> static void describe(B& t) {
        CollisionItem::describe(t);
        t.field("AlarmLights", &CollisionItemCar::AlarmLights)
            .field("AlarmDelay", &CollisionItemCar::AlarmDelay, {.unit = "s"});
    }

protected:
    void hit() override;

private:
    Routine alarm();
};

void registerParkingTypes();

}  // namespace cy
