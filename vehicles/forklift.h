// The forklift's mast and the goal volumes that react to the pallet (tag
// "Cargo"): pick-up, delivery and two plain goals. Picking up and setting
// down swap which scene objects are active.
#pragma once

#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/input.h"
#include "platform/core/reflect.h"

namespace cy {

// Moves the fork carriage between its lowered and raised local positions
// while a button or a key is held; button and key steps add up.
class ForkCarriage : public Component {
public:
    Node* target = nullptr;  // the fork carriage
    float speed = 0;         // local units per second
    KeyCode lowerKey;        // lowers while held
    KeyCode raiseKey;        // raises while held
    Vec3 lowered;            // lowered
    Vec3 raised;             // raised

    void update() override;
    void lowerPressed() { lowering.set(true, input()); }
    void lowerReleased() { lowering.set(false, input()); }
    void raisePressed() { raising.set(true, input()); }
    void raiseReleased() { raising.set(false, input()); }
    void unitSpeed() { speed = 1; }
    // A frame's step, or the step of the seconds a button or key was held.
    void lowerStep();
    void raiseStep();
    void lowerFor(float seconds);
    void raiseFor(float seconds);

    template <class B> static void describe(B& t) {
        t.field("target", &ForkCarriage::target)
            .field("speed", &ForkCarriage::speed, {.unit = "units/s"})
            .field("Key1", &ForkCarriage::lowerKey)
            .field("Key2", &ForkCarriage::raiseKey)
            .field("forwardPos", &ForkCarriage::lowered)
            .field("rearPos", &ForkCarriage::raised);
        t.op("indirbuton", &ForkCarriage::lowerPressed)
            .op("indirbutondur", &ForkCarriage::lowerReleased)
            .op("kaldirbuton", &ForkCarriage::raisePressed)
            .op("kaldirbutondur", &ForkCarriage::raiseReleased)
            .op("ss", &ForkCarriage::unitSpeed)
            .op("indir", &ForkCarriage::lowerStep)
            .op("kaldir", &ForkCarriage::raiseStep);
    }

    HeldFlag lowering;  // lower button held
    HeldFlag raising;   // raise button held
};

// True when the collider belongs to the pallet.
bool isCargo(const TriggerInfo& info);

// Pick-up place: while the pallet stays inside, the free pallet is swapped
// for the one on the forks and the target marker moves on.
class PalletPickup : public Component {
public:
    SceneObject* firstTarget = nullptr;  // first target marker
    SceneObject* nextTarget = nullptr;   // next target marker
    SceneObject* arrowSign = nullptr;    // arrow sign
    SceneObject* forkPallet = nullptr;   // pallet shown on the forks
    SceneObject* freePallet = nullptr;   // free-standing pallet
    SoundEmitter* sound = nullptr;       // pick-up sound
    SceneObject* camera = nullptr;       // switched off at pick-up

    void onTriggerStay(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) {
        t.field("ilkhedef", &PalletPickup::firstTarget)
            .field("sonrakihedef", &PalletPickup::nextTarget)
            .field("okisaret", &PalletPickup::arrowSign)
            .field("bicakpalet", &PalletPickup::forkPallet)
            .field("tasinanpalet", &PalletPickup::freePallet)
            .field("ses", &PalletPickup::sound)
            .field("kamera", &PalletPickup::camera);
    }
};

// Delivery place: the pallet on the forks becomes the delivered pallets, the
// boxes are hidden and the completion object opens 3 s later.
class DeliveryZone : public Component {
public:
    static constexpr int kBoxesHidden = 6;

    SceneObject* finish = nullptr;
    DeliveryZone* instance = nullptr;  // set by start(); mirrored as the class-wide instance
    SceneObject* forkliftPallets = nullptr;
    SceneObject* deliveredPallets = nullptr;
    SceneObject* forkPallet = nullptr;
    SoundEmitter* sound = nullptr;
    std::vector<SceneObject*> box;  // the first six are hidden on delivery

    void onTriggerEnter(const TriggerInfo& info) override;
    // A button operation: the engine's set-up does not call it.
    void registerInstance();

    template <class B> static void describe(B& t) {
        t.field("finish", &DeliveryZone::finish)
            .field("forklift_paletler", &DeliveryZone::forkliftPallets)
            .field("sensor_paletler", &DeliveryZone::deliveredPallets)
            .field("bicakpalet", &DeliveryZone::forkPallet)
            .field("ses", &DeliveryZone::sound)
            .field("box", &DeliveryZone::box);
        t.op("start", &DeliveryZone::registerInstance);
    }
};

// Goal volume: plays its sound and opens the completion object 3 s later.
class GoalZone : public Component {
public:
    SceneObject* finish = nullptr;
    SoundEmitter* sound = nullptr;

    void onTriggerEnter(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) {
        t.field("finish", &GoalZone::finish).field("ses", &GoalZone::sound);
    }
};

// Parking goal: opens the completion object at once.
class ParkingGoal : public Component {
public:
    SceneObject* finish = nullptr;

    void onTriggerEnter(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) { t.field("finsih", &ParkingGoal::finish); }
};

// Waits `seconds` of game time, then activates `target` (if it still exists).
Routine activateAfter(SceneObject*& target, float seconds);

void registerForkliftTypes();

}  // namespace cy
