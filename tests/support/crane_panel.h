// A crane's information panel built in code: its six images and four texts, each
// reading "0", as children of the panel's object.
#pragma once

#include "crane/info_panel.h"
#include "platform/ui/ui.h"

namespace cy::test {

inline CraneInfoPanel& panelInCode(SceneObject& o) {
    auto& panel = o.addComponent<CraneInfoPanel>();
    auto image = [&](const char* n) { return &o.createChild(n).addComponent<UiImage>(); };
    auto text = [&](const char* n) {
        auto* t = &o.createChild(n).addComponent<TextLabel>();
        t->text = "0";
        return t;
    };
    panel.panelImage = image("Im");
    panel.slewDial = image("Dial");
    panel.telescopeMarker = image("Marker1");
    panel.luffMarker = image("Marker2");
    panel.firstIcon = image("Icon1");
    panel.secondIcon = image("Icon2");
    panel.slewText = text("Rot");
    panel.telescopeText = text("Pos1");
    panel.luffText = text("Pos2");
    panel.gearText = text("Mode");
    return panel;
}

}  // namespace cy::test
