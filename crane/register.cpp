/*
 * Registers the crane's component types, the key controller first. Some registered names differ
 * from the class names: CraneLoad goes in as "Props" and CraneHook as "HookCrane".
 */
#include "crane/crane.h"
#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "crane/load_moment.h"
#include "controls/key_controller.h"
#include "crane/props.h"
#include "platform/physics/physics.h"

namespace cy {

void registerCraneTypes() {
    registerKeyControllerTypes();
    auto& r = TypeRegistry::global();
    r.add<CraneController>("CraneController");
    r.add<CraneHook>("HookCrane");
    r.add<KeepUpright>("KeepUpright");
    r.add<CraneInfoPanel>("InfoPanelCrane");
    r.add<CraneLoad>("Props");
    r.add<LoadMoment>("LoadMoment");
    r.add<TipWatch>("TipWatch");
}

}  // namespace cy
