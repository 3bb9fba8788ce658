#include "crane/props.h"

#include <memory>

#include "controls/key_controller.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"

namespace cy {

namespace {
bool isHook(const TriggerInfo& info) { return info.other && info.other->tag == "Hook"; }
}  // namespace

void Props::update() {
    guarded(*this, missing_, [&] {
        if (lineHook_Bool) LineHook();
        const KeyController& k = NEED(keyControllerScript);
        if (input().pressed(k.cargoCapture) && cargoCapture_Bool && onKey) attach();
        else if (input().pressed(k.cargoCapture) && !cargoCapture_Bool && onKey) detach();
    });
}

void Props::bagla() {
    guarded(*this, missing_, [&] { attach(); });
}

void Props::kes() {
    guarded(*this, missing_, [&] { detach(); });
}

// One joint per load: attaching an attached load changes nothing.
void Props::attach() {
    if (!getComponent<FixedJoint>()) {
        auto j = std::make_unique<FixedJoint>();
        bindType(*j, typeid(FixedJoint));
        j->connectedBody = &NEED(hookCraneR);
        object().addComponent(std::move(j));
        // The slings meet on the hook, wherever in the load's zone it caught.
        if (pointHookCargo) pointHookCargo->setPosition(hookCraneR->node().position());
    }
    NEED(imageHook).setEnabled(false);
    NEED(butonac).setActive(false);
    lineHook_Bool = true;
    cargoCapture_Bool = false;
}

void Props::detach() {
    if (auto* j = getComponent<FixedJoint>()) engine().destroy(*j);
    lineHook_Bool = false;
    LineHookOf();
    cargoCapture_Bool = true;
}

void Props::LineHook() {
    SceneObject& holder = NEED(pointHook);
    auto* line = holder.getComponent<LineStrip>();
    if (!line) line = &holder.addComponent<LineStrip>();
    line->startWidth = kSlingWidth;
    line->endWidth = kSlingWidth;
    Vec3 top = NEED(pointHookCargo).position();
    Node* ends[4] = {pointCargo1, pointCargo2, pointCargo3, pointCargo4};
    line->setPositionCount(8);
    for (int i = 0; i < 4; ++i) {
        line->setPosition(2 * i, top);
        line->setPosition(2 * i + 1, need(ends[i], "pointCargo").position());
    }
    line->material = matLineRen;
}

void Props::LineHookOf() {
    SceneObject& holder = NEED(pointHook);
    if (auto* line = holder.getComponent<LineStrip>()) engine().destroy(*line);
}

void Props::onTriggerEnter(const TriggerInfo& info) {
    if (!isHook(info)) return;
    guarded(*this, missing_, [&] {
        NEED(imageHook).setEnabled(true);
        NEED(butonac).setActive(true);
        onKey = true;
    });
}

void Props::onTriggerExit(const TriggerInfo& info) {
    if (!isHook(info)) return;
    guarded(*this, missing_, [&] {
        NEED(imageHook).setEnabled(false);
        NEED(butonac).setActive(false);
        onKey = false;
    });
}

}  // namespace cy
