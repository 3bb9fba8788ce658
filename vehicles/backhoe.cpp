#include "vehicles/backhoe.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace cy {

using hydraulics::kIdlePitch;
using hydraulics::kWorkingPitch;
using hydraulics::setPitch;

namespace {
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }
}  // namespace

// ---- FrontArrow ----------------------------------------------------------------

void FrontArrow::start() {
    if (Det) DetRot = Det->localEulerAngles();
    audioF = getComponent<SoundEmitter>();
}

bool FrontArrow::tiltStep(float delta) {
    float next = plateRot.x + delta;
    if (!within(next, minPlateAngle, maxPlateAngle)) return false;
    plateRot.x = next;
    setPitch(audioF, kWorkingPitch);
    return true;
}

// The tilted part and the linkage turn back by what the arm turns, so the
// bucket keeps its attitude; their own limits do not stop this.
bool FrontArrow::armStep(float delta) {
    float next = armRot.x + delta;
    if (!within(next, minArmAngle, maxArmAngle)) return false;
    armRot.x = next;
    plateRot.x -= delta;
    DetRot.x -= delta;
    setPitch(audioF, kWorkingPitch);
    return true;
}

void FrontArrow::indir() { tiltStep(plateSpeed * clock().deltaTime); }
void FrontArrow::kaldir() { tiltStep(-plateSpeed * clock().deltaTime); }
void FrontArrow::kovaindir() { armStep(armSpeed * clock().deltaTime); }
void FrontArrow::kovakaldir() { armStep(-armSpeed * clock().deltaTime); }
void FrontArrow::OnValueChanged(float value) { tiltStep(-clock().deltaTime * value); }

void FrontArrow::update() {
    if (pressing) indir();
    if (presiki) kaldir();
    if (kova) kovaindir();
    if (kovaa) kovakaldir();

    if (maxArmAngle < minArmAngle) std::swap(minArmAngle, maxArmAngle);
    if (maxPlateAngle < minPlateAngle) std::swap(minPlateAngle, maxPlateAngle);

    const InputState& in = input();
    float dt = clock().deltaTime;
    if (hydraulics::held(in, KeyAB1, KeyFOR1) && within(armRot.x + armSpeed * dt, minArmAngle, maxArmAngle))
        kovaindir();
    else if (hydraulics::held(in, KeyAB1, KeyBAK1) && within(armRot.x - armSpeed * dt, minArmAngle, maxArmAngle))
        kovakaldir();
    if (hydraulics::held(in, KeyAB2, KeyFOR2) &&
        within(plateRot.x + plateSpeed * dt, minPlateAngle, maxPlateAngle))
        indir();
    else if (hydraulics::held(in, KeyAB2, KeyBAK2) &&
             within(plateRot.x - plateSpeed * dt, minPlateAngle, maxPlateAngle))
        kaldir();
    if (in.released(KeyFOR1) || in.released(KeyBAK1) || in.released(KeyFOR2) || in.released(KeyBAK2))
        setPitch(audioF, kIdlePitch);

    if (arm) arm->setLocalEulerAngles(armRot);
    if (plate) plate->setLocalEulerAngles(plateRot);
    if (Det) Det->setLocalEulerAngles(DetRot);
}

void FrontArrow::lateUpdate() {
    hydraulics::aimCylinder(Pis1T, Pis2T, aims_[0]);
    hydraulics::aimCylinder(Pis1J, Pis2J, aims_[1]);
    hydraulics::aimCylinder(Pis1H, Pis2H, aims_[2]);
    hydraulics::aimCylinder(Pis1K, Pis2K, aims_[3]);
    hydraulics::aimCylinder(Pis1C, Pis2C, aims_[4]);
}

// ---- FrontBucket / Ticks ------------------------------------------------------

void RotaryJoint::start() {
    if (target) myRotation = target->localEulerAngles();
}

void RotaryJoint::stepForward() {
    hydraulics::rotaryStep(target, myRotation, myRotAxis, speed * clock().deltaTime, minValue, maxValue);
}

void RotaryJoint::stepBack() {
    hydraulics::rotaryStep(target, myRotation, myRotAxis, -speed * clock().deltaTime, minValue, maxValue);
}

void RotaryJoint::update() {
    if (!sound || !target) return;
    SoundEmitter* audio = sound->audioF;
    const InputState& in = input();
    if (hydraulics::held(in, KeyAB, KeyFOR)) {
        stepForward();
        setPitch(audio, kWorkingPitch);
    } else if (in.released(KeyFOR)) {
        setPitch(audio, kIdlePitch);
    }
    if (hydraulics::held(in, KeyAB, KeyBAK)) {
        stepBack();
        setPitch(audio, kWorkingPitch);
    } else if (in.released(KeyBAK)) {
        setPitch(audio, kIdlePitch);
    }
}

void RotaryJoint::lateUpdate() { hydraulics::aimCylinder(piston1, piston2, aim_); }

// ---- FrontLift --------------------------------------------------------------------

void FrontLift::FrontliftupL() { hydraulics::slideStep(targetA_L, forwardPos_L, speed * clock().deltaTime); }
void FrontLift::FrontliftdowenL() { hydraulics::slideStep(targetA_L, rearPos_L, speed * clock().deltaTime); }
void FrontLift::FrontliftupR() { hydraulics::slideStep(targetB_R, forwardPos_R, speed * clock().deltaTime); }
void FrontLift::FrontliftdowenR() { hydraulics::slideStep(targetB_R, rearPos_R, speed * clock().deltaTime); }

void FrontLift::update() {
    if (!soundG) return;
    SoundEmitter* audio = soundG->audioF;
    const InputState& in = input();
    auto motion = [&](KeyCode mod, KeyCode dir, void (FrontLift::*step)()) {
        if (hydraulics::held(in, mod, dir)) {
            (this->*step)();
            setPitch(audio, kWorkingPitch);
        } else if (in.released(dir)) {
            setPitch(audio, kIdlePitch);
        }
    };
    motion(KeyAB_L, KeyFOR_L, &FrontLift::FrontliftupL);
    motion(KeyAB_L, KeyBAK_L, &FrontLift::FrontliftdowenL);
    motion(KeyAB_R, KeyFOR_R, &FrontLift::FrontliftupR);
    motion(KeyAB_R, KeyBAK_R, &FrontLift::FrontliftdowenR);
}

// ---- RearArron --------------------------------------------------------------------

template <class B> void RearArron::describe(B& t) {
    t.field("targetA_L", &RearArron::targetA_L).field("targetB_R", &RearArron::targetB_R)
        .field("speed", &RearArron::speed, {.unit = "units/s"})
        .field("KeyFOR_L", &RearArron::KeyFOR_L).field("KeyAB_L", &RearArron::KeyAB_L)
        .field("KeyBAK_L", &RearArron::KeyBAK_L)
        .field("forwardPos_L", &RearArron::forwardPos_L).field("rearPos_L", &RearArron::rearPos_L)
        .field("KeyFOR_R", &RearArron::KeyFOR_R).field("KeyAB_R", &RearArron::KeyAB_R)
        .field("KeyBAK_R", &RearArron::KeyBAK_R)
        .field("forwardPos_R", &RearArron::forwardPos_R).field("rearPos_R", &RearArron::rearPos_R)
        .field("arrow0", &RearArron::arrow0)
        .field("KeyFOR_Arrow", &RearArron::KeyFOR_Arrow).field("KeyAB_Arrow", &RearArron::KeyAB_Arrow)
        .field("KeyBAK_Arrow", &RearArron::KeyBAK_Arrow)
        .field("forwardPos_Arrow", &RearArron::forwardPos_Arrow).field("rearPos_Arrow", &RearArron::rearPos_Arrow)
        .field("speedRear_Arron", &RearArron::speedRear_Arron, {.unit = "units/s"});
    t.field("Arrow1", &RearArron::Arrow1)
        .field("KeyFOR_Arrow1", &RearArron::KeyFOR_Arrow1)
        .field("KeyAB_Arrow1", &RearArron::KeyAB_Arrow1)
        .field("KeyBAK_Arrow1", &RearArron::KeyBAK_Arrow1)
        .field("speedRear_Arrow1", &RearArron::speedRear_Arrow1, {.unit = "deg/s"})
        .field("minValue_Arrow1", &RearArron::minValue_Arrow1, {.unit = "deg"})
        .field("maxValue_Arrow1", &RearArron::maxValue_Arrow1, {.unit = "deg"})
        .field("myRotAxis_Arrow1", &RearArron::myRotAxis_Arrow1);
    t.field("Arrow2", &RearArron::Arrow2)
        .field("KeyFOR_Arrow2", &RearArron::KeyFOR_Arrow2)
        .field("KeyAB_Arrow2", &RearArron::KeyAB_Arrow2)
        .field("KeyBAK_Arrow2", &RearArron::KeyBAK_Arrow2)
        .field("speedRear_Arrow2", &RearArron::speedRear_Arrow2, {.unit = "deg/s"})
        .field("minValue_Arrow2", &RearArron::minValue_Arrow2, {.unit = "deg"})
        .field("maxValue_Arrow2", &RearArron::maxValue_Arrow2, {.unit = "deg"})
        .field("myRotAxis_Arrow2", &RearArron::myRotAxis_Arrow2);
    t.field("Arrow3", &RearArron::Arrow3)
        .field("KeyFOR_Arrow3", &RearArron::KeyFOR_Arrow3)
        .field("KeyAB_Arrow3", &RearArron::KeyAB_Arrow3)
        .field("KeyBAK_Arrow3", &RearArron::KeyBAK_Arrow3)
        .field("speedRear_Arrow3", &RearArron::speedRear_Arrow3, {.unit = "deg/s"})
        .field("minValue_Arrow3", &RearArron::minValue_Arrow3, {.unit = "deg"})
        .field("maxValue_Arrow3", &RearArron::maxValue_Arrow3, {.unit = "deg"})
        .field("myRotAxis_Arrow3", &RearArron::myRotAxis_Arrow3);
    t.field("Arrow4", &RearArron::Arrow4)
        .field("KeyFOR_Arrow4", &RearArron::KeyFOR_Arrow4)
        .field("KeyAB_Arrow4", &RearArron::KeyAB_Arrow4)
        .field("KeyBAK_Arrow4", &RearArron::KeyBAK_Arrow4)
        .field("speedRear_Arrow4", &RearArron::speedRear_Arrow4, {.unit = "deg/s"})
        .field("minValue_Arrow4", &RearArron::minValue_Arrow4, {.unit = "deg"})
        .field("maxValue_Arrow4", &RearArron::maxValue_Arrow4, {.unit = "deg"})
        .field("myRotAxis_Arrow4", &RearArron::myRotAxis_Arrow4);
    t.field("arrow5", &RearArron::arrow5)
        .field("KeyFOR_Arrow5", &RearArron::KeyFOR_Arrow5).field("KeyAB_Arrow5", &RearArron::KeyAB_Arrow5)
        .field("KeyBAK_Arrow5", &RearArron::KeyBAK_Arrow5)
        .field("forwardPos_Arrow5", &RearArron::forwardPos_Arrow5)
        .field("rearPos_Arrow5", &RearArron::rearPos_Arrow5)
        .field("speedRear_Arron5", &RearArron::speedRear_Arron5, {.unit = "units/s"})
        .field("Piston1F", &RearArron::Piston1F).field("Piston2F", &RearArron::Piston2F)
        .field("Piston1G", &RearArron::Piston1G).field("Piston2G", &RearArron::Piston2G)
        .field("Piston1B", &RearArron::Piston1B).field("Piston2B", &RearArron::Piston2B)
        .field("Piston1D", &RearArron::Piston1D).field("Piston2D", &RearArron::Piston2D)
        .field("Piston1C", &RearArron::Piston1C).field("Piston2C", &RearArron::Piston2C)
        .field("Det1D", &RearArron::Det1D).field("Det2D", &RearArron::Det2D)
        .field("Det1C", &RearArron::Det1C).field("Det2C", &RearArron::Det2C);
    t.op("arkakaldirbuton", &RearArron::arkakaldirbuton)
        .op("arkakaldirbutondur", &RearArron::arkakaldirbutondur)
        .op("arkaindirbuton", &RearArron::arkaindirbuton)
        .op("arkaindirdurbuton", &RearArron::arkaindirdurbuton)
        .op("kepcebirac", &RearArron::kepcebirac)
        .op("kepcebiracdur", &RearArron::kepcebiracdur)
        .op("kepcekapats", &RearArron::kepcekapats)
        .op("kepcekapatdur", &RearArron::kepcekapatdur)
        .op("arkakepcesabirsol", &RearArron::arkakepcesabirsol)
        .op("arkakepcesabirsoldur", &RearArron::arkakepcesabirsoldur)
        .op("arkakepcesabitsag", &RearArron::arkakepcesabitsag)
        .op("arkakepcesabitsagdur", &RearArron::arkakepcesabitsagdur)
        .op("bombirileriac", &RearArron::bombirileriac)
        .op("bombirileriacdur", &RearArron::bombirileriacdur)
        .op("bombirgeriac", &RearArron::bombirgeriac)
        .op("bombirgeriacdur", &RearArron::bombirgeriacdur)
        .op("bomikiileriac", &RearArron::bomikiileriac)
        .op("bomikiileriacdur", &RearArron::bomikiileriacdur)
        .op("bomikigeriac", &RearArron::bomikigeriac)
        .op("bomikigeriacdur", &RearArron::bomikigeriacdur)
        .op("bomkokac", &RearArron::bomkokac)
        .op("bombacdur", &RearArron::bombacdur)
        .op("bomkokkapat", &RearArron::bomkokkapat)
        .op("bombkokkapatdur", &RearArron::bombkokkapatdur)
        .op("arkabomacs", &RearArron::arkabomacs)
        .op("arkabomacdur", &RearArron::arkabomacdur)
        .op("arkabomkapat", &RearArron::arkabomkapat)
        .op("arkabomkapatdur", &RearArron::arkabomkapatdur);
}

void RearArron::start() {
    audioF = getComponent<SoundEmitter>();
    if (Arrow1) myRotation_Arrow1 = Arrow1->localEulerAngles();
    if (Arrow2) myRotation_Arrow2 = Arrow2->localEulerAngles();
    if (Arrow3) myRotation_Arrow3 = Arrow3->localEulerAngles();
    if (Arrow4) myRotation_Arrow4 = Arrow4->localEulerAngles();
}

void RearArron::RearliftupL() { hydraulics::slideStep(targetA_L, forwardPos_L, speed * clock().deltaTime); }
void RearArron::RearliftdowenL() { hydraulics::slideStep(targetA_L, rearPos_L, speed * clock().deltaTime); }
void RearArron::RearliftupR() { hydraulics::slideStep(targetB_R, forwardPos_R, speed * clock().deltaTime); }
void RearArron::RearliftdowenR() { hydraulics::slideStep(targetB_R, rearPos_R, speed * clock().deltaTime); }
void RearArron::Arrow0up() { hydraulics::slideStep(arrow0, forwardPos_Arrow, speedRear_Arron * clock().deltaTime); }
void RearArron::Arrow0dowen() { hydraulics::slideStep(arrow0, rearPos_Arrow, speedRear_Arron * clock().deltaTime); }
void RearArron::Arrow5up() {
    hydraulics::slideStep(arrow5, forwardPos_Arrow5, speedRear_Arron5 * clock().deltaTime);
}
void RearArron::Arrow5dowen() {
    hydraulics::slideStep(arrow5, rearPos_Arrow5, speedRear_Arron5 * clock().deltaTime);
}

void RearArron::Arrow1up() {
    hydraulics::rotaryStep(Arrow1, myRotation_Arrow1, myRotAxis_Arrow1, speedRear_Arrow1 * clock().deltaTime,
                           minValue_Arrow1, maxValue_Arrow1);
}
void RearArron::Arrow1dowen() {
    hydraulics::rotaryStep(Arrow1, myRotation_Arrow1, myRotAxis_Arrow1, -speedRear_Arrow1 * clock().deltaTime,
                           minValue_Arrow1, maxValue_Arrow1);
}
void RearArron::Arrow2up() {
    hydraulics::rotaryStep(Arrow2, myRotation_Arrow2, myRotAxis_Arrow2, speedRear_Arrow2 * clock().deltaTime,
                           minValue_Arrow2, maxValue_Arrow2);
}
void RearArron::Arrow2dowen() {
    hydraulics::rotaryStep(Arrow2, myRotation_Arrow2, myRotAxis_Arrow2, -speedRear_Arrow2 * clock().deltaTime,
                           minValue_Arrow2, maxValue_Arrow2);
}
void RearArron::Arrow3up() {
    hydraulics::rotaryStep(Arrow3, myRotation_Arrow3, myRotAxis_Arrow3, speedRear_Arrow3 * clock().deltaTime,
                           minValue_Arrow3, maxValue_Arrow3);
}
void RearArron::Arrow3dowen() {
    hydraulics::rotaryStep(Arrow3, myRotation_Arrow3, myRotAxis_Arrow3, -speedRear_Arrow3 * clock().deltaTime,
                           minValue_Arrow3, maxValue_Arrow3);
}
void RearArron::Arrow4up() {
    hydraulics::rotaryStep(Arrow4, myRotation_Arrow4, myRotAxis_Arrow4, speedRear_Arrow4 * clock().deltaTime,
                           minValue_Arrow4, maxValue_Arrow4);
}
void RearArron::Arrow4dowen() {
    hydraulics::rotaryStep(Arrow4, myRotation_Arrow4, myRotAxis_Arrow4, -speedRear_Arrow4 * clock().deltaTime,
                           minValue_Arrow4, maxValue_Arrow4);
}

template <class Up, class Down>
void RearArron::keys(KeyCode mod, KeyCode fwd, KeyCode back, Up up, Down down) {
    const InputState& in = input();
    if (hydraulics::held(in, mod, fwd)) {
        up();
        setPitch(audioF, kWorkingPitch);
    } else if (in.released(fwd)) {
        setPitch(audioF, kIdlePitch);
    }
    if (hydraulics::held(in, mod, back)) {
        down();
        setPitch(audioF, kWorkingPitch);
    } else if (in.released(back)) {
        setPitch(audioF, kIdlePitch);
    }
}

void RearArron::update() {
    if (solindir) RearliftdowenL();
    if (solkaldir) RearliftupL();
    if (sagindir) RearliftdowenR();
    if (sagkaldir) RearliftupR();
    if (kepceac) Arrow1up();
    if (kepcekapat) Arrow1dowen();
    if (kepcesol) Arrow0up();
    if (kepcesag) Arrow0dowen();
    if (bombirileri) Arrow2up();
    if (bombirgeri) Arrow2dowen();
    if (bomikiileri) Arrow3up();
    if (bomikigeri) Arrow3dowen();
    if (bombac) Arrow2up();
    if (bombkapat) Arrow2dowen();
    if (arkakovaac) Arrow4up();
    if (arkakovakapat) Arrow4dowen();

    // The left leg's raise restarts the pump sound while it runs.
    keys(KeyAB_L, KeyFOR_L, KeyBAK_L, [this] { RearliftupL(); if (audioF) audioF->play(); },
         [this] { RearliftdowenL(); });
    keys(KeyAB_R, KeyFOR_R, KeyBAK_R, [this] { RearliftupR(); }, [this] { RearliftdowenR(); });
    keys(KeyAB_Arrow, KeyFOR_Arrow, KeyBAK_Arrow, [this] { Arrow0up(); }, [this] { Arrow0dowen(); });
    keys(KeyAB_Arrow1, KeyFOR_Arrow1, KeyBAK_Arrow1, [this] { Arrow1up(); }, [this] { Arrow1dowen(); });
    keys(KeyAB_Arrow2, KeyFOR_Arrow2, KeyBAK_Arrow2, [this] { Arrow2up(); }, [this] { Arrow2dowen(); });
    keys(KeyAB_Arrow3, KeyFOR_Arrow3, KeyBAK_Arrow3, [this] { Arrow3up(); }, [this] { Arrow3dowen(); });
    keys(KeyAB_Arrow4, KeyFOR_Arrow4, KeyBAK_Arrow4, [this] { Arrow4up(); }, [this] { Arrow4dowen(); });
    keys(KeyAB_Arrow5, KeyFOR_Arrow5, KeyBAK_Arrow5, [this] { Arrow5up(); }, [this] { Arrow5dowen(); });
}

void RearArron::lateUpdate() {
    hydraulics::aimCylinder(Piston1F, Piston2F, aims_[0]);
    hydraulics::aimCylinder(Piston1G, Piston2G, aims_[1]);
    hydraulics::aimCylinder(Piston1B, Piston2B, aims_[2]);
    hydraulics::aimCylinder(Piston1C, Piston2C, aims_[3]);
    hydraulics::aimCylinder(Piston1D, Piston2D, aims_[4]);
    hydraulics::aimCylinder(Det1D, Det2D, aims_[5]);
    hydraulics::aimCylinder(Det1C, Det2C, aims_[6]);
}

// ---- Cabin --------------------------------------------------------------------------

void Cabin::start() {
    if (Door_Left) tRotationLeft_Door = Door_Left->localRotation();
    if (Door_Right) tRotationRight_Door = Door_Right->localRotation();
    if (Window_Left) tRotationLeft_Window = Window_Left->localRotation();
    if (Window_Right) tRotationRight_Window = Window_Right->localRotation();
    sound_Door = getComponent<SoundEmitter>();
}

// Turning about the part's own up axis, so a second press exactly undoes the first.
void Cabin::toggle(KeyCode key, float angle, Quat& target, bool& shut) {
    if (!input().pressed(key)) return;
    target = target * Quat::angleAxis(shut ? angle : -angle, Vec3::up());
    shut = !shut;
    if (sound_Door) sound_Door->playOneShot(doorS, 0.7f);
}

void Cabin::ease(Node* part, Quat target, float t) {
    if (part) part->setLocalRotation(lerp(part->localRotation(), target, t));
}

void Cabin::update() {
    toggle(keyLeftDoor, angelFB_LeftDoor, tRotationLeft_Door, a);
    toggle(keyRightDoor, angelFB_RightDoor, tRotationRight_Door, b);
    toggle(keyLeftWindow, angelFB_LeftWindow, tRotationLeft_Window, c);
    toggle(keyRightWindow, angelFB_RightWindow, tRotationRight_Window, d);
    float t = clamp01(smooth * 10 * clock().deltaTime);
    ease(Door_Left, tRotationLeft_Door, t);
    ease(Door_Right, tRotationRight_Door, t);
    ease(Window_Left, tRotationLeft_Window, t);
    ease(Window_Right, tRotationRight_Window, t);
}

void registerBackhoeTypes() {
    auto& r = TypeRegistry::global();
    r.add<FrontArrow>("FrontArrow");
    r.add<FrontBucket>("FrontBucket");
    r.add<Ticks>("Ticks");
    r.add<FrontLift>("FrontLift");
    r.add<RearArron>("RearArron");
    r.add<Cabin>("Cabin");
}

}  // namespace cy
