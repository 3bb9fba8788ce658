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

class Props : public Component {
public:
    static constexpr float kSlingWidth = 0.015f;  // m

    KeyController* keyControllerScript = nullptr;  // cargoCapture
    UiImage* imageHook = nullptr;                  // shown while the hook is inside
    bool cargoCapture_Bool = true;                 // free (true) or attached (false)
    PhysicsBody* hookCraneR = nullptr;             // the hook's body
    SceneObject* pointHook = nullptr;              // carries the sling lines while attached
    Node* pointHookCargo = nullptr;                // top point of the slings
    Node* pointCargo1 = nullptr;
    Node* pointCargo2 = nullptr;
    Node* pointCargo3 = nullptr;
    Node* pointCargo4 = nullptr;
    Material* matLineRen = nullptr;
    SceneObject* butonac = nullptr;                // the attach button

    void update() override;
    void onTriggerEnter(const TriggerInfo& info) override;
    void onTriggerExit(const TriggerInfo& info) override;

    void bagla();  // attach
    void kes();    // detach
    void LineHook();
    void LineHookOf();

    bool onKey = false;         // the hook is inside the trigger volume
    bool lineHook_Bool = false; // the slings are drawn

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &Props::keyControllerScript, {.required = true})
            .field("imageHook", &Props::imageHook, {.required = true})
            .field("cargoCapture_Bool", &Props::cargoCapture_Bool)
            .field("hookCraneR", &Props::hookCraneR, {.required = true})
            .field("pointHook", &Props::pointHook, {.required = true})
            .field("pointHookCargo", &Props::pointHookCargo, {.required = true})
            .field("pointCargo1", &Props::pointCargo1, {.required = true})
            .field("pointCargo2", &Props::pointCargo2, {.required = true})
            .field("pointCargo3", &Props::pointCargo3, {.required = true})
            .field("pointCargo4", &Props::pointCargo4, {.required = true})
            .field("matLineRen", &Props::matLineRen)
            .field("butonac", &Props::butonac, {.required = true});
        t.op("bagla", &Props::bagla).op("kes", &Props::kes);
    }

private:
    void attach();
    void detach();
    std::string missing_;
};

}  // namespace cy
