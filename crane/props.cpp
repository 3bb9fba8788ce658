/*
 * Joins a load to the hook and draws its slings. The trigger callbacks keep hookInside, the icon
 * and the button in step; update() turns the attach key into attach() or detach() while the hook
 * is inside, and lateUpdate() redraws the lines. The pressed methods go straight to the same two
 * steps without testing hookInside.
 */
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

void CraneLoad::update() {
    slingsDue_ = slingsDrawn;  // an attach of this frame shows its slings from the next
    guarded(*this, missing_, [&] {
        const KeyController& k = NEED(keys);
        // The else matters: attach() clears detached, so a separate second test would release the
        // load on the same press.
        if (input().pressed(k.attachLoad) && detached && hookInside) attach();
        else if (input().pressed(k.attachLoad) && !detached && hookInside) detach();
    });
}

// After the frame, where the load and the hook are shown (as the crane's cables are).
void CraneLoad::lateUpdate() {
    guarded(*this, missing_, [&] {
        // Both flags are needed: the first delays new slings by a frame, the second stops drawing
        // when the load was released during this one.
        if (slingsDue_ && slingsDrawn) drawSlings();
    });
}

void CraneLoad::attachPressed() {
    guarded(*this, missing_, [&] { attach(); });
}

void CraneLoad::detachPressed() {
    guarded(*this, missing_, [&] { detach(); });
}

// One joint per load: attaching an attached load changes nothing.
void CraneLoad::attach() {
    if (!getComponent<FixedJoint>()) {
        auto j = std::make_unique<FixedJoint>();
        bindType(*j, typeid(FixedJoint));
        j->connectedBody = &NEED(hookBody);
        object().addComponent(std::move(j));
        // The slings meet on the hook, wherever in the load's zone it caught.
        if (slingTop) slingTop->setPosition(hookBody->node().position());
    }
    // detach() does not bring these back; the hook entering the zone again does. The key still
    // works meanwhile, as hookInside is untouched.
    NEED(hookIcon).setEnabled(false);
    NEED(attachButton).setActive(false);
    slingsDrawn = true;
    detached = false;
}

void CraneLoad::detach() {
    if (auto* j = getComponent<FixedJoint>()) engine().destroy(*j);
    slingsDrawn = false;
    removeSlings();
    detached = true;
}

void CraneLoad::drawSlings() {
    SceneObject& holder = NEED(slingHolder);
    auto* line = holder.getComponent<LineStrip>();
    if (!line) line = &holder.addComponent<LineStrip>();
    line->startWidth = kSlingWidth;
    line->endWidth = kSlingWidth;
    Vec3 top = NEED(slingTop).position();
    Node* ends[4] = {slingEnd1, slingEnd2, slingEnd3, slingEnd4};
    // One strip draws all four slings by returning to the top between ends: top, end 1, top, end 2
    // and so on. The third sling takes positions 4 and 5.
    line->setPositionCount(8);
    for (int i = 0; i < 4; ++i) {
        line->setPosition(2 * i, top);
        line->setPosition(2 * i + 1, need(ends[i], "pointCargo").position());
    }
    line->material = slingMaterial;
}

void CraneLoad::removeSlings() {
    SceneObject& holder = NEED(slingHolder);
    if (auto* line = holder.getComponent<LineStrip>()) engine().destroy(*line);
}

void CraneLoad::onTriggerEnter(const TriggerInfo& info) {
    if (!isHook(info)) return;
    guarded(*this, missing_, [&] {
        NEED(hookIcon).setEnabled(true);
        NEED(attachButton).setActive(true);
        hookInside = true;
    });
}

// Leaving the zone does not release an attached load. The key then does nothing until the hook is
// inside again, but detachPressed() still works.
void CraneLoad::onTriggerExit(const TriggerInfo& info) {
    if (!isHook(info)) return;
    guarded(*this, missing_, [&] {
        NEED(hookIcon).setEnabled(false);
        NEED(attachButton).setActive(false);
        hookInside = false;
    });
}

}  // namespace cy
