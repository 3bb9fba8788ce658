// What every hydraulic joint of the machines shares: the two-key rule, the
// rotary and sliding steps, and the cylinders drawn as pairs of nodes aimed
// at each other after every frame.
#pragma once

#include "platform/audio/sound.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace cy {

// Which Euler component a rotary joint turns.
enum class EulerAxis { X = 0, Y = 1, Z = 2 };

namespace hydraulics {

constexpr float kWorkingPitch = 1.14f;  // pitch of the pump while a joint moves
constexpr float kIdlePitch = 1.0f;

// A motion runs while its modifier and its direction key are both held, for the share of
// the frame they were down together.
inline float heldShare(const InputState& in, KeyCode modifier, KeyCode direction) {
    return in.heldShare(direction, modifier);
}

inline void setPitch(SoundEmitter* s, float pitch) {
    if (s) s->pitch = pitch;
}

// A joint's two key motions, up then down: each steps for the seconds (of the frame's
// `dt`) its key and the modifier were held, working the pump; letting its key go idles it.
template <class Up, class Down>
void keyPair(const InputState& in, float dt, SoundEmitter* pump, KeyCode modifier, KeyCode upKey, KeyCode downKey,
             Up up, Down down) {
    if (float share = heldShare(in, modifier, upKey); share > 0) {
        up(share * dt);
        setPitch(pump, kWorkingPitch);
    } else if (in.released(upKey)) {
        setPitch(pump, kIdlePitch);
    }
    if (float share = heldShare(in, modifier, downKey); share > 0) {
        down(share * dt);
        setPitch(pump, kWorkingPitch);
    } else if (in.released(downKey)) {
        setPitch(pump, kIdlePitch);
    }
}

// Turns `angles` (local Euler degrees) on `axis` by `delta`, clamped into
// [lo, hi], and applies them to `target`. An axis outside the enumeration
// only re-applies the angles. Nothing happens without a target.
void rotaryStep(Node* target, Vec3& angles, EulerAxis axis, float delta, float lo, float hi);

// Moves the node's local position straight towards `goal` by at most `step`.
void slideStep(Node* target, Vec3 goal, float step);

// The local Euler angles last written to a joint's node, and the turn they made.
struct AppliedTurn {
    Vec3 angles;
    Quat turn;
    bool applied = false;
};

// Writes `angles` (local Euler degrees) to the node, unless they and the node's
// turn are as last written: a joint standing still leaves its subtree's world
// poses cached and its cylinders un-aimed. Nothing happens without a target.
void applyTurn(Node* target, Vec3 angles, AppliedTurn& last);

// Where a cylinder's ends stood when it was last aimed: a machine standing
// still, or moving as one piece, costs no re-aim.
struct CylinderAim {
    Vec3 bFromA, aFromB;  // each end as seen from the other end's parent
    Quat aTurn, bTurn;    // the local rotations the aim wrote
    bool aimed = false;
};

// A looks at B with its own up as the hint, then B at A, unless neither end has
// moved against the other since `last`. Skipped when either is missing.
void aimCylinder(Node* a, Node* b, CylinderAim& last);

}  // namespace hydraulics
}  // namespace cy
