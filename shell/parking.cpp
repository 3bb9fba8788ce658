#include "shell/parking.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs_store.h"
#include "shell/progress.h"

namespace cy {

namespace {

void show(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
void showLabel(TextLabel* l, bool on) {
    if (l) l->object().setActive(on);
}
void setText(TextLabel* l, const std::string& s) {
    if (l) l->text = s;
}
void tint(MeshRenderer* r, Color c) {
    if (r && r->material) r->material->color = c;
}
// "07" for 7, "12" for 12: the parking lines put a "0" before values below 10.
std::string padded(const std::string& text, float value) { return value < 10 ? "0" + text : text; }
// "02:05": the minutes' float text and the whole seconds, each padded.
std::string clockText(float minutes, float seconds) {
    // The frame that crosses a minute may leave the seconds just below zero: never "0-1".
    float whole = std::floor(std::max(seconds, 0.0f));
    return padded(floatText(minutes), minutes) + ":" + padded(std::to_string(static_cast<long long>(whole)), whole);
}

}  // namespace

ParkingManager* findLevelManager(Engine& e) {
    SceneObject* o = e.findWithTag("Manager");
    return o ? o->getComponent<ParkingManager>() : nullptr;
}

void ParkingManager::start() { startRoutine("setup", setup()); }

Routine ParkingManager::setup() {
    show(TimeDownMenu, timeLimit);
    endTime = clock().time + 4;
    setText(CountDownText, "3");
    As = &object().addComponent<SoundEmitter>();
    As->spatialBlend = 0;
    As->playOnAwake = false;
    As->loop = false;
    co_await WaitSeconds{0.03f};
}

void ParkingManager::update() {
    if (finished) return;
    float now = clock().time;
    if (t0 && t1 && t2 && t3 && tFront && tBack) {
        if (!isInvoking("finish")) invoke("finish", 4, [this] { finishCheck(); });
        isFinish = true;
        tint(ParkRenderer, Color::green());
        if (canLoad) {
            show(TimerCountMen, true);
            showLabel(CountDownText, true);
        }
        setText(CountDownText, std::to_string(static_cast<int>(std::max(0.0f, endTime - now))));
    } else {
        cancelInvoke("finish");
        isFinish = false;
        show(TimerCountMen, false);
        endTime = now + 4;
        setText(CountDownText, "3");
        tint(ParkRenderer, Color::white());
    }
    if (timeLimit) TimeDown();
}

void ParkingManager::playClip(const std::string& clip) {
    if (!As) return;
    As->clip = clip;
    As->play();
}

void ParkingManager::finishCheck() {
    if (!isFinish || Score) return;
    finished = true;
    Score = true;
    PrefsStore& s = prefs();
    int n = CollisionCount;
    if (n >= 0 && n <= 3) {
        const int awards[4] = {CollisionScore0, CollisionScore1, CollisionScore2, CollisionScore3};
        SceneObject* stars[4] = {star3, star2, star1, nullptr};
        int award = awards[n];
        addTo(s, "Coins", award);
        setText(FinishScoreText, "Awarded Coins : " + std::to_string(award));
        show(stars[n], true);
        if (n < 3) s.setInt(levelKey("Star"), 3 - n);
        playClip(n < 3 ? clipSucces : clipLost);
        bestTimeUpdate();
        addTo(s, "LevelXP", award);
        setText(bestTime, ReadBestTime());
        setText(currentTime, readCurrentTime());
        freezePlayer(engine());
        recordWin(s, family());
    }
    addOne(s, "TotalPassed");
    // Finishing the newest open level opens the next one; replaying an older one does not.
    if (s.getInt(family().indexKey) + 1 == s.getInt(family().countKey)) {
        addOne(s, family().countKey);
        addOne(s, "PassedLevels");
    }
    show(FinishMenu, true);
    show(TimerCountMen, false);
    showLabel(CountDownText, false);
    show(Controller, false);
}

std::string ParkingManager::levelKey(const char* prefix) {
    return indexedKey((std::string(prefix) + family().keySuffix).c_str(), prefs().getInt(family().indexKey));
}

void ParkingManager::bestTimeUpdate() {
    PrefsStore& s = prefs();
    std::string mk = levelKey("TruckMinutes"), sk = levelKey("TruckSeconds");
    float m = s.getFloat(mk), sec = s.getFloat(sk);
    if (m == minutes && sec < seconds) s.setFloat(sk, seconds);
    if (m < minutes) {
        s.setFloat(mk, minutes);
        s.setFloat(sk, seconds);
    }
}

std::string ParkingManager::ReadBestTime() {
    return "Best Time : " + bestTimeText(prefs().getFloat(levelKey("TruckMinutes")),
                                         prefs().getFloat(levelKey("TruckSeconds")));
}

std::string ParkingManager::readCurrentTime() { return "CurrentTime : " + clockText(minutes, seconds); }

void ParkingManager::TimeDown() {
    if (seconds > 0) {
        seconds -= clock().deltaTime;
        setText(_text, clockText(minutes, seconds));
    } else {
        seconds = 59;
        if (minutes >= 1) {
            minutes -= 1;
        } else {
            seconds = 0;
            minutes = 0;
            setText(_text, noDecimals(minutes) + ":0" + noDecimals(seconds));
        }
    }
    if (minutes <= 0 && seconds <= 0) TimeFailed();
}

void ParkingManager::TimeFailed() {
    playClip(clipLost);
    show(FailedMenu, true);
    addOne(prefs(), "TotalFailed");
    show(TimerCountMen, false);
    showLabel(CountDownText, false);
    setEnabled(false);
    setText(_text, "00:00");
}

void ParkingManager::showFinishPanel() {
    show(FinishMenu, true);
    show(TimerCountMen, false);
    showLabel(CountDownText, false);
}

void ParkingManager::nextLevel() {
    resumePlay(engine());
    addOne(prefs(), family().indexKey);
    engine().reloadActiveScene();
}

void ParkingManager::countCollision() {
    ++CollisionCount;
    addOne(prefs(), "TotalCollisions");
    if (AlarmSound) AlarmSound->play();
}

// ---- triggers -----------------------------------------------------------------

void ParkingTrigger::set(const TriggerInfo& i, bool on) {
    if (!tManager || !i.other || (i.other->tag != "Player" && i.other->tag != "Trailer")) return;
    switch (tNum) {
        case 1: tManager->t0 = on; break;
        case 2: tManager->t1 = on; break;
        case 3: tManager->t2 = on; break;
        case 4: tManager->t3 = on; break;
        default: break;
    }
}

void TriggerFrontBack::set(const TriggerInfo& i, bool on) {
    if (!manager || !i.other) return;
    if (triggerType == TriggerType::Front && i.other->tag == "Front") manager->tFront = on;
    if (triggerType == TriggerType::Back && i.other->tag == "Back") manager->tBack = on;
}

// ---- obstacles ------------------------------------------------------------------

void CollisionItem::start() { triggerManager = findLevelManager(engine()); }

void CollisionItem::onCollisionEnter(const CollisionInfo& i) {
    if (CanCollid || !i.other || i.other->tag != "Player") return;
    ParkingManager* m = triggerManager;
    if (!m || m->destroyed()) return;
    m->countCollision();
    hit();
    CanCollid = true;
    startRoutine("cooldown", coolDown());
    setText(m->CollistionCountText, std::to_string(m->CollisionCount));
    if (m->CollisionCount >= 4) {
        show(m->FailedMenu, true);
        show(m->Controller, false);
        freezePlayer(engine());
        addOne(prefs(), "TotalFailed");
        engine().destroy(*m);  // no finish can follow
    }
}

Routine CollisionItem::coolDown() {
    co_await WaitSeconds{3};
    CanCollid = false;
}

void CollisionItemCar::hit() {
    if (!routineRunning("alarm")) startRoutine("alarm", alarm());
    if (auto* s = getComponent<SoundEmitter>()) s->play();
}

Routine CollisionItemCar::alarm() {
    for (;;) {
        for (Light* l : AlarmLights)
            if (l) l->setEnabled(!l->enabled());
        co_await WaitSeconds{AlarmDelay};
    }
}

void registerParkingTypes() {
    auto& r = TypeRegistry::global();
    r.add<ParkingManager>("ParkingManager");
    r.add<ParkingTrigger>("ParkingTrigger");
    r.add<TriggerFrontBack>("TriggerFrontBack");
    r.add<CollisionItem>("CollisionItem");
    r.add<CollisionItemCar>("CollisionItemCar");
}

}  // namespace cy

namespace cy {

void setPlayerFrozen(Engine& e, bool frozen) {
    SceneObject* player = e.findWithTag("Player");
    PhysicsBody* body = player ? player->getComponentInParent<PhysicsBody>() : nullptr;
    if (body) body->isKinematic = frozen;
}

void freezePlayer(Engine& e) { setPlayerFrozen(e, true); }

}  // namespace cy
