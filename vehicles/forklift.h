// The forklift's mast and the goal volumes that react to the pallet (tag
// "Cargo"): pick-up, delivery and two plain goals. Picking up and setting
// down swap which scene objects are active.
#pragma once

#include <vector>

#include "platform/audio/sound.h"
#include "platform/core/reflect.h"

namespace cy {

// Moves the fork carriage between its lowered and raised local positions
// while a button or a key is held; button and key steps add up.
class ForkCarriage : public Component {
public:
    Node* target = nullptr;  // the fork carriage
    float speed = 0;         // local units per second
    KeyCode Key1;            // lowers while held
    KeyCode Key2;            // raises while held
    Vec3 forwardPos;         // lowered
    Vec3 rearPos;            // raised

    void update() override;
    void lowerPressed() { lowering = true; }
    void lowerReleased() { lowering = false; }
    void raisePressed() { raising = true; }
    void raiseReleased() { raising = false; }
    void unitSpeed() { speed = 1; }
    void lowerStep();
    void raiseStep();

    template <class B> static void describe(B& t) {
        t.field("target", &ForkCarriage::target)
            .field("speed", &ForkCarriage::speed, {.unit = "units/s"})
            .field("Key1", &ForkCarriage::Key1)
            .field("Key2", &ForkCarriage::Key2)
            .field("forwardPos", &ForkCarriage::forwardPos)
            .field("rearPos", &ForkCarriage::rearPos);
        t.op("indirbuton", &ForkCarriage::lowerPressed)
            .op("indirbutondur", &ForkCarriage::lowerReleased)
            .op("kaldirbuton", &ForkCarriage::raisePressed)
            .op("kaldirbutondur", &ForkCarriage::raiseReleased)
            .op("ss", &ForkCarriage::unitSpeed)
            .op("indir", &ForkCarriage::lowerStep)
            .op("kaldir", &ForkCarriage::raiseStep);
    }

    bool lowering = false;  // lower button held
    bool raising = false;   // raise button held
};

// True when the collider belongs to the pallet.
bool isCargo(const TriggerInfo& info);

// Pick-up place: while the pallet stays inside, the free pallet is swapped
// for the one on the forks and the target marker moves on.
class PalletPickup : public Component {
public:
    SceneObject* ilkhedef = nullptr;      // first target marker
    SceneObject* sonrakihedef = nullptr;  // next target marker
    SceneObject* okisaret = nullptr;      // arrow sign
    SceneObject* bicakpalet = nullptr;    // pallet shown on the forks
    SceneObject* tasinanpalet = nullptr;  // free-standing pallet
    SoundEmitter* ses = nullptr;          // pick-up sound
    SceneObject* kamera = nullptr;        // switched off at pick-up

    void onTriggerStay(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) {
        t.field("ilkhedef", &PalletPickup::ilkhedef)
            .field("sonrakihedef", &PalletPickup::sonrakihedef)
            .field("okisaret", &PalletPickup::okisaret)
            .field("bicakpalet", &PalletPickup::bicakpalet)
            .field("tasinanpalet", &PalletPickup::tasinanpalet)
            .field("ses", &PalletPickup::ses)
            .field("kamera", &PalletPickup::kamera);
    }
};

// Delivery place: the pallet on the forks becomes the delivered pallets, the
// boxes are hidden and the completion object opens 3 s later.
class DeliveryZone : public Component {
public:
    static constexpr int kBoxesHidden = 6;

    SceneObject* finish = nullptr;
    DeliveryZone* instance = nullptr;  // set by start(); mirrored as the class-wide instance
    SceneObject* forklift_paletler = nullptr;
    SceneObject* sensor_paletler = nullptr;
    SceneObject* bicakpalet = nullptr;
    SoundEmitter* ses = nullptr;
    std::vector<SceneObject*> box;  // the first six are hidden on delivery

    void onTriggerEnter(const TriggerInfo& info) override;
    // A button operation: the engine's set-up does not call it.
    void registerInstance();

    template <class B> static void describe(B& t) {
        t.field("finish", &DeliveryZone::finish)
            .field("forklift_paletler", &DeliveryZone::forklift_paletler)
            .field("sensor_paletler", &DeliveryZone::sensor_paletler)
            .field("bicakpalet", &DeliveryZone::bicakpalet)
            .field("ses", &DeliveryZone::ses)
            .field("box", &DeliveryZone::box);
        t.op("start", &DeliveryZone::registerInstance);
    }
};

// Goal volume: plays its sound and opens the completion object 3 s later.
class GoalZone : public Component {
public:
    SceneObject* finish = nullptr;
    SoundEmitter* ses = nullptr;

    void onTriggerEnter(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) {
        t.field("finish", &GoalZone::finish).field("ses", &GoalZone::ses);
    }
};

// Parking goal: opens the completion object at once.
class ParkingGoal : public Component {
public:
    SceneObject* finsih = nullptr;

    void onTriggerEnter(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) { t.field("finsih", &ParkingGoal::finsih); }
};

// Waits `seconds` of game time, then activates `target` (if it still exists).
Routine activateAfter(SceneObject*& target, float seconds);

void registerForkliftTypes();

}  // namespace cy
