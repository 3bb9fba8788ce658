/*
 * Runs a parking level up to its score, its failure or the player giving up. Triggers set the
 * corner, front and back flags on the manager; `update` turns them into a four-second count, after
 * which `finishCheck` pays coins, saves stars and time and may open the next level. Obstacles
 * report hits to the same manager: their number decides the award, and the fourth fails the level,
 * as does the clock running out.
 */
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
    show(timeLimitPanel, timeLimit);
    endTime = clock().time + 4;
    setText(countdownText, "3");
    clipPlayer = &object().addComponent<SoundEmitter>();
    clipPlayer->spatialBlend = 0;
    clipPlayer->playOnAwake = false;
    clipPlayer->loop = false;
    co_await WaitSeconds{0.03f};
}

void ParkingManager::update() {
    if (finished) return;
    float now = clock().time;
    if (corner1 && corner2 && corner3 && corner4 && frontInside && backInside) {
        // Scheduled only when none is pending, and cancelled once any flag drops, so the truck
        // must stay in the spot for four unbroken seconds.
        if (!isInvoking("finish")) invoke("finish", 4, [this] { finishCheck(); });
        parked = true;
        tint(spotRenderer, Color::green());
        // `canLoad` holds back only the countdown display; the finish is scheduled without it.
        if (canLoad) {
            show(countdownPanel, true);
            showLabel(countdownText, true);
        }
        // Whole seconds, rounded down: 3.9 left shows 3 and 0.5 shows 0. `endTime` is pushed ahead
        // each frame outside the spot, so a new count starts in full.
        setText(countdownText, std::to_string(static_cast<int>(std::max(0.0f, endTime - now))));
    } else {
        cancelInvoke("finish");
        parked = false;
        show(countdownPanel, false);
        endTime = now + 4;
        setText(countdownText, "3");
        tint(spotRenderer, Color::white());
    }
    if (timeLimit) countDown();
}

void ParkingManager::playClip(const std::string& clip) {
    if (!clipPlayer) return;
    clipPlayer->clip = clip;
    clipPlayer->play();
}

void ParkingManager::finishCheck() {
    if (!parked || scored) return;
    finished = true;
    scored = true;
    PrefsStore& s = prefs();
    int n = collisionCount;
    if (n >= 0 && n <= 3) {
        // The hit count indexes both tables: one hit pays `coinsForOneHit`, shows `twoStars` and
        // can save 2 stars. Three hits still pay and are recorded as a win, but show no star and
        // play the lost clip.
        const int awards[4] = {coinsForNoHits, coinsForOneHit, coinsForTwoHits, coinsForThreeHits};
        SceneObject* stars[4] = {threeStars, twoStars, oneStar, nullptr};
        int award = awards[n];
        addTo(s, "Coins", award);
        setText(finishScoreText, "Awarded Coins : " + std::to_string(award));
        show(stars[n], true);
        // The level's best stars: a replay with more hits keeps what was earned before.
        if (std::string key = levelKey("Star"); n < 3 && 3 - n > s.getInt(key)) s.setInt(key, 3 - n);
        playClip(n < 3 ? successClip : lostClip);
        // Must come before `readBestTime`, so the panel shows a record just set.
        bestTimeUpdate();
        addTo(s, "LevelXP", award);
        setText(bestTime, readBestTime());
        setText(currentTime, readCurrentTime());
        freezePlayer(engine());
        recordWin(s, family());
    }
    addOne(s, "TotalPassed");
    // Finishing the newest open level opens the next one; replaying an older one does not.
    if (s.getInt(family().indexKey) + 1 == s.getInt(family().countKey)) {
        // The index starts at 0: index 4 with count 5 is the newest level and raises the count to
        // 6, while index 2 with count 5 changes nothing.
        addOne(s, family().countKey);
        addOne(s, "PassedLevels");
    }
    show(finishPanel, true);
    show(countdownPanel, false);
    showLabel(countdownText, false);
    show(drivingControls, false);
}

// The saved index is read at each call, so the keys fit the level being played only until
// `nextLevel` raises it.
std::string ParkingManager::levelKey(const char* prefix) {
    return indexedKey((std::string(prefix) + family().keySuffix).c_str(), prefs().getInt(family().indexKey));
}

// With a time limit, `minutes` and `seconds` hold the time left, so more is better. Against a
// stored 1:20, finishing with 1:35 left replaces the seconds, 2:05 replaces both and 0:50 changes
// nothing.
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

std::string ParkingManager::readBestTime() {
    return "Best Time : " + bestTimeText(prefs().getFloat(levelKey("TruckMinutes")),
                                         prefs().getFloat(levelKey("TruckSeconds")));
}

std::string ParkingManager::readCurrentTime() { return "CurrentTime : " + clockText(minutes, seconds); }

void ParkingManager::countDown() {
    // Seconds may end a frame just below zero, and the next frame borrows a minute: from 2:00.01 a
    // 0.02 s frame leaves -0.01, shown as 02:00, and the frame after it sets 1:59.
    if (seconds > 0) {
        seconds -= clock().deltaTime;
        setText(clockLabel, clockText(minutes, seconds));
    } else {
        seconds = 59;
        if (minutes >= 1) {
            minutes -= 1;
        } else {
            // Reached when no whole minute is left to borrow, as in a level set to 0:00.
            seconds = 0;
            minutes = 0;
            setText(clockLabel, noDecimals(minutes) + ":0" + noDecimals(seconds));
        }
    }
    if (minutes <= 0 && seconds <= 0) timeFailed();
}

void ParkingManager::timeFailed() {
    // A parking whose count was still running is no win any more.
    cancelInvoke("finish");
    playClip(lostClip);
    show(failedPanel, true);
    addOne(prefs(), "TotalFailed");
    show(countdownPanel, false);
    showLabel(countdownText, false);
    setEnabled(false);
    setText(clockLabel, "00:00");
}

// Giving up ends the level as a finish does, without a score: no count under way, no
// countdown or hits behind the panel, and the truck stays where it is.
void ParkingManager::showFinishPanel() {
    finished = true;
    // `finishCheck` tests `parked` and `scored` but not `finished`, so a pending call would still
    // score, and `update` now returns too early to cancel it.
    cancelInvoke("finish");
    setText(finishTitle, giveUpTitle);
    show(finishPanel, true);
    show(countdownPanel, false);
    showLabel(countdownText, false);
    show(drivingControls, false);
    freezePlayer(engine());
}

void ParkingManager::nextLevel() {
    resumePlay(engine());
    // Raised before the reload, since the level loader picks the level object by this index when
    // the scene starts.
    addOne(prefs(), family().indexKey);
    engine().reloadActiveScene();
}

void ParkingManager::countCollision() {
    ++collisionCount;
    addOne(prefs(), "TotalCollisions");
    if (alarmSound) alarmSound->play();
}

// ---- triggers -----------------------------------------------------------------

void ParkingTrigger::set(const TriggerInfo& i, bool on) {
    if (!manager || !i.other || (i.other->tag != "Player" && i.other->tag != "Trailer")) return;
    switch (corner) {
        case 1: manager->corner1 = on; break;
        case 2: manager->corner2 = on; break;
        case 3: manager->corner3 = on; break;
        case 4: manager->corner4 = on; break;
        default: break;
    }
}

// The tags must match the zone, unlike at the corners: a truck parked the wrong way round may
// cover all four corners and still not count as parked.
void TriggerFrontBack::set(const TriggerInfo& i, bool on) {
    if (!manager || !i.other) return;
    if (triggerType == TriggerType::Front && i.other->tag == "Front") manager->frontInside = on;
    if (triggerType == TriggerType::Back && i.other->tag == "Back") manager->backInside = on;
}

// ---- obstacles ------------------------------------------------------------------

void CollisionItem::start() { triggerManager = findLevelManager(engine()); }

void CollisionItem::onCollisionEnter(const CollisionInfo& i) {
    if (coolingDown || !i.other || i.other->tag != "Player") return;
    ParkingManager* m = triggerManager;
    // The pointer was taken in `start`, and another obstacle may have destroyed the manager since.
    if (!m || m->destroyed() || m->levelOver()) return;  // a bump after the end counts for nothing
    m->countCollision();
    hit();
    // The cooldown belongs to this obstacle alone: bumping a different one within the three
    // seconds counts again.
    coolingDown = true;
    startRoutine("cooldown", coolDown());
    setText(m->collisionCountText, std::to_string(m->collisionCount));
    if (m->collisionCount >= 4) {
        show(m->failedPanel, true);
        show(m->drivingControls, false);
        freezePlayer(engine());
        addOne(prefs(), "TotalFailed");
        // Done last, because the lines above still use the manager's fields.
        engine().destroy(*m);  // no finish can follow
    }
}

Routine CollisionItem::coolDown() {
    co_await WaitSeconds{3};
    coolingDown = false;
}

void CollisionItemCar::hit() {
    // The alarm loop has no end of its own, so it is started once; later hits only replay the
    // sound.
    if (!routineRunning("alarm")) startRoutine("alarm", alarm());
    if (auto* s = getComponent<SoundEmitter>()) s->play();
}

Routine CollisionItemCar::alarm() {
    for (;;) {
        // Each light flips from its own state, so lights that start out opposite blink in turn.
        for (Light* l : alarmLights)
            if (l) l->setEnabled(!l->enabled());
        co_await WaitSeconds{blinkDelay};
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
    // The search goes upwards, so the tagged object may be a child of the one with the body; with
    // no player or body nothing happens.
    PhysicsBody* body = player ? player->getComponentInParent<PhysicsBody>() : nullptr;
    if (body) body->isKinematic = frozen;
}

void freezePlayer(Engine& e) { setPlayerFrozen(e, true); }

}  // namespace cy
