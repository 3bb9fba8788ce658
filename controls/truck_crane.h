// The truck crane is one machine built from two folders: its drive half in vehicles/
// and its crane half in crane/. Each half reaches the other only through these, so
// neither folder includes the other.
#pragma once

#include "platform/core/object.h"

namespace cy {

class SoundEmitter;

// The crane as the switchboard works it.
class CraneModeControl : public Component {
public:
    virtual void setCraneMode(bool on) = 0;
    virtual bool hookStowed() const = 0;
};

// The crane's info panel as the switchboard flips it when an engine starts or stops.
class CranePanelToggles : public Component {
public:
    virtual void togglePanel() = 0;
    virtual void togglePanelIcon() = 0;
    virtual void toggleGearText() = 0;  // "D" / "P"
};

// The switchboard as the crane tells it whether the hook is stowed.
class HookStateListener : public Component {
public:
    virtual void setHookStowed(bool stowed) = 0;
};

// The drive controller whose engine sound the crane pitches while it works.
class EngineSoundSource : public Component {
public:
    virtual SoundEmitter* engineSound() = 0;
};

}  // namespace cy
