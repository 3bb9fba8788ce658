/*
 * Slides a fork carriage between two local positions and answers cargo in trigger volumes by
 * switching scene objects on and off. Carriage input is stepped every frame, while the volumes act
 * from trigger callbacks behind one shared cargo test. Two of them finish through the same delayed
 * routine.
 */
#include "vehicles/forklift.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

namespace cy {

namespace {
constexpr float kFinishDelay = 3;  // s from the pallet arriving to the finish panel
// Unassigned scene fields are skipped, so one missing object does not stop the rest of a swap.
void setActive(SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

// ---- mast -----------------------------------------------------------------

// Each button and key steps for the seconds it was down in this frame.
void ForkCarriage::update() {
    const HeldSeconds held(input(), clock().deltaTime);
    // Lowering runs before raising, so with both buttons held at the lowered end the first does
    // nothing and the second still lifts one step.
    held.run(lowering, this, &ForkCarriage::lowerFor);
    held.run(raising, this, &ForkCarriage::raiseFor);
    held.run(lowerKey, this, &ForkCarriage::lowerFor);
    held.run(raiseKey, this, &ForkCarriage::raiseFor);
}

void ForkCarriage::lowerStep() { lowerFor(clock().deltaTime); }
void ForkCarriage::raiseStep() { raiseFor(clock().deltaTime); }

void ForkCarriage::lowerFor(float seconds) {
    if (!target) return;
    // The step stops at the goal instead of overshooting: speed 0.5 held for 0.1 s moves at most
    // 0.05 units.
    target->setLocalPosition(moveToward(target->localPosition(), lowered, speed * seconds));
}

void ForkCarriage::raiseFor(float seconds) {
    if (!target) return;
    target->setLocalPosition(moveToward(target->localPosition(), raised, speed * seconds));
}

// ---- goal volumes -----------------------------------------------------------

bool isCargo(const TriggerInfo& info) { return info.other && info.other->tag == "Cargo"; }

// Taken by reference so the check after the wait reads the field as it is then; the field must
// outlive the routine.
Routine activateAfter(SceneObject*& target, float seconds) {
    co_await WaitSeconds{seconds};
    // The reference is cleared if the object was destroyed meanwhile.
    if (target) target->setActive(true);
}

void PalletPickup::onTriggerStay(const TriggerInfo& info) {
    if (!isCargo(info)) return;
    setActive(firstTarget, false);
    setActive(nextTarget, true);
    setActive(arrowSign, false);
    setActive(forkPallet, true);
    setActive(freePallet, false);
    if (sound) sound->play();
    setActive(camera, false);
}

void DeliveryZone::onTriggerEnter(const TriggerInfo& info) {
    if (!isCargo(info)) return;
    setActive(forkliftPallets, false);
    setActive(forkPallet, false);
    setActive(deliveredPallets, true);
    startRoutine("finish", activateAfter(finish, kFinishDelay));
    if (sound) sound->play();
    // Six boxes make up a delivery row; a shorter list hides what it has.
    std::size_t n = std::min<std::size_t>(kBoxesHidden, box.size());
    // With eight boxes the last two stay visible.
    for (std::size_t i = 0; i < n; ++i) setActive(box[i], false);
}

void DeliveryZone::registerInstance() {
    instance = this;
    engine().setInstance<DeliveryZone>(this);
    // Every call overwrites the stored value with 0.
    prefs().setInt("sayi", 0);
    prefs().flush();
}

void GoalZone::onTriggerEnter(const TriggerInfo& info) {
    if (!isCargo(info)) return;
    if (sound) sound->play();
    startRoutine("finish", activateAfter(finish, kFinishDelay));
}

void ParkingGoal::onTriggerEnter(const TriggerInfo& info) {
    if (!isCargo(info)) return;
    setActive(finish, true);
}

void registerForkliftTypes() {
    auto& r = TypeRegistry::global();
    r.add<ForkCarriage>("Moveliftcar");
    r.add<PalletPickup>("paletkontrol");
    r.add<DeliveryZone>("kargo");
    r.add<GoalZone>("sensor");
    r.add<ParkingGoal>("parket");
}

}  // namespace cy
