// The truck crane is one machine built from two folders: its drive half in vehicles/
// and its crane half in crane/. Each half reaches the other only through these, so
// neither folder includes the other. Each names, for load errors, the component
// the scenes reference through it.
#pragma once

#include "platform/core/object.h"

namespace cy {

class SoundEmitter;

// The crane as the switchboard works it.
class CraneModeControl : public Component {
public:
    static constexpr const char* kSceneTypeName = "CraneController";
    virtual void setCraneMode(bool on) = 0;
    virtual bool hookStowed() const = 0;
};

// The crane's info panel as the switchboard flips it when an engine starts or stops.
class CranePanelToggles : public Component {
public:
    static constexpr const char* kSceneTypeName = "InfoPanelCrane";
    virtual void togglePanel() = 0;
    virtual void togglePanelIcon() = 0;
    virtual void toggleGearText() = 0;  // "D" / "P"
};

// The switchboard as the crane tells it whether the hook is stowed.
class HookStateListener : public Component {
public:
    static constexpr const char* kSceneTypeName = "ONOFFTruckCrane";
    virtual void setHookStowed(bool stowed) = 0;
};

// The drive controller whose engine sound the crane pitches while it works.
class EngineSoundSource : public Component {
public:
    static constexpr const char* kSceneTypeName = "CarControllerCrane";
    virtual SoundEmitter* engineSound() = 0;
};

}  // namespace cy
