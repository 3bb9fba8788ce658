// A load the crane can lift: when the hook (tag "Hook") is inside its trigger
// volume an icon and an attach button show; attached, the load hangs from the
// hook on a fixed joint with four sling lines drawn to it.
#pragma once

#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class KeyController;
class PhysicsBody;

class CraneLoad : public Component {
public:
    static constexpr float kSlingWidth = 0.015f;  // m

    KeyController* keys = nullptr;       // cargoCapture
    UiImage* hookIcon = nullptr;         // shown while the hook is inside
    bool detached = true;                // not hanging from the hook
    PhysicsBody* hookBody = nullptr;     // the hook's body
    SceneObject* slingHolder = nullptr;  // carries the sling lines while attached
    Node* slingTop = nullptr;            // top point of the slings
    Node* slingEnd1 = nullptr;
    Node* slingEnd2 = nullptr;
    Node* slingEnd3 = nullptr;
    Node* slingEnd4 = nullptr;
    Material* slingMaterial = nullptr;
    SceneObject* attachButton = nullptr;

    void update() override;
    void lateUpdate() override;
    void onTriggerEnter(const TriggerInfo& info) override;
    void onTriggerExit(const TriggerInfo& info) override;

    void attachPressed();
    void detachPressed();

    bool hookInside = false;  // the hook is inside the trigger volume
    bool slingsDrawn = false;

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &CraneLoad::keys, {.required = true})
            .field("imageHook", &CraneLoad::hookIcon, {.required = true})
            .field("cargoCapture_Bool", &CraneLoad::detached)
            .field("hookCraneR", &CraneLoad::hookBody, {.required = true})
            .field("pointHook", &CraneLoad::slingHolder, {.required = true})
            .field("pointHookCargo", &CraneLoad::slingTop, {.required = true})
            .field("pointCargo1", &CraneLoad::slingEnd1, {.required = true})
            .field("pointCargo2", &CraneLoad::slingEnd2, {.required = true})
            .field("pointCargo3", &CraneLoad::slingEnd3, {.required = true})
            .field("pointCargo4", &CraneLoad::slingEnd4, {.required = true})
            .field("matLineRen", &CraneLoad::slingMaterial)
            .field("butonac", &CraneLoad::attachButton, {.required = true});
        t.op("bagla", &CraneLoad::attachPressed).op("kes", &CraneLoad::detachPressed);
    }

private:
    bool slingsDue_ = false;  // slings were on at the start of the frame
    void drawSlings();
    void removeSlings();
    void attach();
    void detach();
    std::string missing_;
};

}  // namespace cy
