// The backhoe loader's equipment: the front loader arm and its tilting part,
// the rotary joints, the front and rear legs, the rear excavator arm and the
// cabin's doors and windows. Every joint moves while its input is held and
// stops at its limits; the hydraulic cylinders follow after every frame.
#pragma once

#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "vehicles/hydraulics.h"

namespace cy {

class RearArron;

// ---- front loader arm -------------------------------------------------------

class FrontArrow : public Component {
public:
    KeyCode KeyFOR1, KeyAB1, KeyBAK1;  // arm: raise, modifier, lower
    KeyCode KeyFOR2, KeyAB2, KeyBAK2;  // tilt: forward, modifier, back
    Node* Det = nullptr;    // linkage part that turns against the arm
    Node* arm = nullptr;    // the loader arm
    Node* plate = nullptr;  // the part at the arm's end that tilts
    Vec3 armRot, plateRot, DetRot;  // local Euler angles applied every frame (degrees)
    float armSpeed = 0;     // degrees per second
    float plateSpeed = 0;   // degrees per second
    float minArmAngle = 0, maxArmAngle = 0;      // degrees
    float minPlateAngle = 0, maxPlateAngle = 0;  // degrees
    Node *Pis1T = nullptr, *Pis2T = nullptr, *Pis1J = nullptr, *Pis2J = nullptr, *Pis1K = nullptr,
         *Pis2K = nullptr, *Pis1H = nullptr, *Pis2H = nullptr, *Pis1C = nullptr, *Pis2C = nullptr;
    SoundEmitter* audioF = nullptr;  // own emitter, fetched at set-up
    bool pressing = false, presiki = false, kova = false, kovaa = false;  // held buttons
    UiSlider* sliderbir = nullptr;

    void start() override;
    void update() override;
    void lateUpdate() override;

    void indirbuton() { pressing = true; }
    void indirbutondur() { pressing = false; }
    void kaldirbuton() { presiki = true; }
    void kaldirbutondur() { presiki = false; }
    void butononkovakaldir() { kova = true; }
    void butononkovakaldirdur() { kova = false; }
    void butononkovaindir() { kovaa = true; }
    void butononkovaindirdur() { kovaa = false; }

    void indir();       // tilt forward
    void kaldir();      // tilt back
    void kovaindir();   // arm up, the tilted part and linkage turned back by as much
    void kovakaldir();  // arm down, likewise
    void OnValueChanged(float value);  // tilt by value degrees per second, once

    template <class B> static void describe(B& t) {
        t.field("KeyFOR1", &FrontArrow::KeyFOR1).field("KeyAB1", &FrontArrow::KeyAB1).field("KeyBAK1", &FrontArrow::KeyBAK1)
            .field("KeyFOR2", &FrontArrow::KeyFOR2).field("KeyAB2", &FrontArrow::KeyAB2).field("KeyBAK2", &FrontArrow::KeyBAK2)
            .field("Det", &FrontArrow::Det).field("arm", &FrontArrow::arm).field("plate", &FrontArrow::plate)
            .field("armSpeed", &FrontArrow::armSpeed, {.unit = "deg/s"})
            .field("plateSpeed", &FrontArrow::plateSpeed, {.unit = "deg/s"})
            .field("minArmAngle", &FrontArrow::minArmAngle, {.unit = "deg"})
            .field("maxArmAngle", &FrontArrow::maxArmAngle, {.unit = "deg"})
            .field("minPlateAngle", &FrontArrow::minPlateAngle, {.unit = "deg"})
            .field("maxPlateAngle", &FrontArrow::maxPlateAngle, {.unit = "deg"})
            .field("Pis1T", &FrontArrow::Pis1T).field("Pis2T", &FrontArrow::Pis2T)
            .field("Pis1J", &FrontArrow::Pis1J).field("Pis2J", &FrontArrow::Pis2J)
            .field("Pis1K", &FrontArrow::Pis1K).field("Pis2K", &FrontArrow::Pis2K)
            .field("Pis1H", &FrontArrow::Pis1H).field("Pis2H", &FrontArrow::Pis2H)
            .field("Pis1C", &FrontArrow::Pis1C).field("Pis2C", &FrontArrow::Pis2C)
            .field("sliderbir", &FrontArrow::sliderbir);
        t.op("indirbuton", &FrontArrow::indirbuton).op("indirbutondur", &FrontArrow::indirbutondur)
            .op("kaldirbuton", &FrontArrow::kaldirbuton).op("kaldirbutondur", &FrontArrow::kaldirbutondur)
            .op("butononkovakaldir", &FrontArrow::butononkovakaldir)
            .op("butononkovakaldirdur", &FrontArrow::butononkovakaldirdur)
            .op("butononkovaindir", &FrontArrow::butononkovaindir)
            .op("butononkovaindirdur", &FrontArrow::butononkovaindirdur)
            .op("OnValueChanged", &FrontArrow::OnValueChanged);
    }

private:
    bool tiltStep(float delta);
    bool armStep(float delta);
    hydraulics::CylinderAim aims_[5];  // T, J, H, K, C
};

// ---- single-axis rotary joints ----------------------------------------------

// FrontBucket and Ticks are twins: one joint turned on one Euler axis by its
// keys, with one cylinder pair; only their field names differ.
class RotaryJoint : public Component {
public:
    using RotAxis = cy::RotAxis;

    Node *piston1 = nullptr, *piston2 = nullptr;  // the cylinder pair
    KeyCode KeyFOR, KeyAB, KeyBAK;
    float speed = 0;                      // degrees per second
    float minValue = 0, maxValue = 0;     // degrees
    Vec3 myRotation;                      // local Euler angles, read at set-up
    Node* target = nullptr;               // the turned part
    RotAxis myRotAxis = RotAxis::XAxis;
    RearArron* sound = nullptr;           // owner of the hydraulic sound

    void start() override;
    void update() override;
    void lateUpdate() override;
    void stepForward();
    void stepBack();

protected:
    template <class T, class B> static void describeAs(B& t, const char* p1, const char* p2, const char* tgt,
                                                       const char* snd) {
        t.field(p1, &T::piston1).field(p2, &T::piston2)
            .field("KeyFOR", &T::KeyFOR).field("KeyAB", &T::KeyAB).field("KeyBAK", &T::KeyBAK)
            .field("speed", &T::speed, {.unit = "deg/s"})
            .field("minValue", &T::minValue, {.unit = "deg"})
            .field("maxValue", &T::maxValue, {.unit = "deg"})
            .field(tgt, &T::target)
            .field("myRotAxis", &T::myRotAxis)
            .field(snd, &T::sound);
    }

private:
    hydraulics::CylinderAim aim_;
};

class FrontBucket : public RotaryJoint {
public:
    template <class B> static void describe(B& t) {
        describeAs<FrontBucket>(t, "Pis1T", "Pis2T", "target", "soundT");
    }
};

class Ticks : public RotaryJoint {
public:
    template <class B> static void describe(B& t) {
        describeAs<Ticks>(t, "Piston1A", "Piston2A", "target_Ticks", "soundR");
    }
};

// ---- front legs ---------------------------------------------------------------

class FrontLift : public Component {
public:
    Node* targetA_L = nullptr;  // left leg
    Node* targetB_R = nullptr;  // right leg
    float speed = 0;            // local units per second
    KeyCode KeyFOR_L, KeyAB_L, KeyBAK_L;
    Vec3 forwardPos_L, rearPos_L;
    KeyCode KeyFOR_R, KeyAB_R, KeyBAK_R;
    Vec3 forwardPos_R, rearPos_R;
    RearArron* soundG = nullptr;

    void update() override;
    void FrontliftupL();
    void FrontliftdowenL();
    void FrontliftupR();
    void FrontliftdowenR();

    template <class B> static void describe(B& t) {
        t.field("targetA_L", &FrontLift::targetA_L).field("targetB_R", &FrontLift::targetB_R)
            .field("speed", &FrontLift::speed, {.unit = "units/s"})
            .field("KeyFOR_L", &FrontLift::KeyFOR_L).field("KeyAB_L", &FrontLift::KeyAB_L)
            .field("KeyBAK_L", &FrontLift::KeyBAK_L)
            .field("forwardPos_L", &FrontLift::forwardPos_L).field("rearPos_L", &FrontLift::rearPos_L)
            .field("KeyFOR_R", &FrontLift::KeyFOR_R).field("KeyAB_R", &FrontLift::KeyAB_R)
            .field("KeyBAK_R", &FrontLift::KeyBAK_R)
            .field("forwardPos_R", &FrontLift::forwardPos_R).field("rearPos_R", &FrontLift::rearPos_R)
            .field("soundG", &FrontLift::soundG);
    }
};

// ---- rear excavator arm -------------------------------------------------------

class RearArron : public Component {
public:
    Node* targetA_L = nullptr;  // left rear leg
    Node* targetB_R = nullptr;  // right rear leg
    float speed = 0;            // leg speed, local units per second
    KeyCode KeyFOR_L, KeyAB_L, KeyBAK_L;
    Vec3 forwardPos_L, rearPos_L;  // raised, lowered
    KeyCode KeyFOR_R, KeyAB_R, KeyBAK_R;
    Vec3 forwardPos_R, rearPos_R;

    Node* arrow0 = nullptr;  // sliding joint 0
    KeyCode KeyFOR_Arrow, KeyAB_Arrow, KeyBAK_Arrow;
    Vec3 forwardPos_Arrow, rearPos_Arrow;
    float speedRear_Arron = 0;  // units per second

    Node* Arrow1 = nullptr;
    KeyCode KeyFOR_Arrow1, KeyAB_Arrow1, KeyBAK_Arrow1;
    float speedRear_Arrow1 = 0, minValue_Arrow1 = 0, maxValue_Arrow1 = 0;  // deg/s, deg, deg
    Vec3 myRotation_Arrow1;
    RotAxis myRotAxis_Arrow1 = RotAxis::XAxis;

    Node* Arrow2 = nullptr;
    KeyCode KeyFOR_Arrow2, KeyAB_Arrow2, KeyBAK_Arrow2;
    float speedRear_Arrow2 = 0, minValue_Arrow2 = 0, maxValue_Arrow2 = 0;
    Vec3 myRotation_Arrow2;
    RotAxis myRotAxis_Arrow2 = RotAxis::XAxis;

    Node* Arrow3 = nullptr;
    KeyCode KeyFOR_Arrow3, KeyAB_Arrow3, KeyBAK_Arrow3;
    float speedRear_Arrow3 = 0, minValue_Arrow3 = 0, maxValue_Arrow3 = 0;
    Vec3 myRotation_Arrow3;
    RotAxis myRotAxis_Arrow3 = RotAxis::XAxis;

    Node* Arrow4 = nullptr;
    KeyCode KeyFOR_Arrow4, KeyAB_Arrow4, KeyBAK_Arrow4;
    float speedRear_Arrow4 = 0, minValue_Arrow4 = 0, maxValue_Arrow4 = 0;
    Vec3 myRotation_Arrow4;
    RotAxis myRotAxis_Arrow4 = RotAxis::XAxis;

    Node* arrow5 = nullptr;  // sliding joint 5, keys only
    KeyCode KeyFOR_Arrow5, KeyAB_Arrow5, KeyBAK_Arrow5;
    Vec3 forwardPos_Arrow5, rearPos_Arrow5;
    float speedRear_Arron5 = 0;

    Node *Piston1F = nullptr, *Piston2F = nullptr, *Piston1G = nullptr, *Piston2G = nullptr,
         *Piston1B = nullptr, *Piston2B = nullptr, *Piston1D = nullptr, *Piston2D = nullptr,
         *Piston1C = nullptr, *Piston2C = nullptr;
    Node *Det1D = nullptr, *Det2D = nullptr, *Det1C = nullptr, *Det2C = nullptr;
    SoundEmitter* audioF = nullptr;  // the machine's hydraulic sound, own emitter

    bool solkaldir = false, solindir = false, sagkaldir = false, sagindir = false;
    bool kepceac = false, kepcekapat = false, kepcesol = false, kepcesag = false;
    bool bombirileri = false, bombirgeri = false, bomikiileri = false, bomikigeri = false;
    bool bombac = false, bombkapat = false, arkakovaac = false, arkakovakapat = false;

    void start() override;
    void update() override;
    void lateUpdate() override;

    void RearliftupL();
    void RearliftdowenL();
    void RearliftupR();
    void RearliftdowenR();
    void Arrow0up();
    void Arrow0dowen();
    void Arrow1up();
    void Arrow1dowen();
    void Arrow2up();
    void Arrow2dowen();
    void Arrow3up();
    void Arrow3dowen();
    void Arrow4up();
    void Arrow4dowen();
    void Arrow5up();
    void Arrow5dowen();

    // Hold buttons.
    void arkakaldirbuton() { solkaldir = sagkaldir = true; }
    void arkakaldirbutondur() { solkaldir = sagkaldir = false; }
    void arkaindirbuton() { solindir = sagindir = true; }
    void arkaindirdurbuton() { solindir = sagindir = false; }
    void kepcebirac() { kepceac = true; }
    void kepcebiracdur() { kepceac = false; }
    void kepcekapats() { kepcekapat = true; }
    void kepcekapatdur() { kepcekapat = false; }
    void arkakepcesabirsol() { kepcesol = true; }
    void arkakepcesabirsoldur() { kepcesol = false; }
    void arkakepcesabitsag() { kepcesag = true; }
    void arkakepcesabitsagdur() { kepcesag = false; }
    void bombirileriac() { bombirileri = true; }
    void bombirileriacdur() { bombirileri = false; }
    void bombirgeriac() { bombirgeri = true; }
    void bombirgeriacdur() { bombirgeri = false; }
    void bomikiileriac() { bomikiileri = true; }
    void bomikiileriacdur() { bomikiileri = false; }
    void bomikigeriac() { bomikigeri = true; }
    void bomikigeriacdur() { bomikigeri = false; }
    void bomkokac() { bombac = true; }
    void bombacdur() { bombac = false; }
    void bomkokkapat() { bombkapat = true; }
    void bombkokkapatdur() { bombkapat = false; }
    void arkabomacs() { arkakovaac = true; }
    void arkabomacdur() { arkakovaac = false; }
    void arkabomkapat() { arkakovakapat = true; }
    void arkabomkapatdur() { arkakovakapat = false; }

    template <class B> static void describe(B& t);

private:
    // One joint's keys: up step, then independently the down step, each with the pitch rule.
    template <class Up, class Down>
    void keys(KeyCode mod, KeyCode fwd, KeyCode back, Up up, Down down);
    hydraulics::CylinderAim aims_[7];  // F, G, B, C, D, det D, det C
};

// ---- cabin ------------------------------------------------------------------------

// Doors and side windows swing open and shut on their keys, eased.
class Cabin : public Component {
public:
    Node* Door_Left = nullptr;
    KeyCode keyLeftDoor;
    float angelFB_LeftDoor = 0;  // swing angle, degrees
    float smooth = 0.3f;         // easing of all four parts
    Quat tRotationLeft_Door;
    bool a = true;               // shut: the next press opens it
    Node* Door_Right = nullptr;
    KeyCode keyRightDoor;
    float angelFB_RightDoor = 0;
    Quat tRotationRight_Door;
    bool b = true;
    Node* Window_Left = nullptr;
    KeyCode keyLeftWindow;
    float angelFB_LeftWindow = 0;
    Quat tRotationLeft_Window;
    bool c = true;
    Node* Window_Right = nullptr;
    KeyCode keyRightWindow;
    float angelFB_RightWindow = 0;
    Quat tRotationRight_Window;
    bool d = true;
    SoundEmitter* sound_Door = nullptr;  // own emitter, fetched at set-up
    std::string doorS;                   // door clip

    void start() override;
    void update() override;

    template <class B> static void describe(B& t) {
        t.field("Door_Left", &Cabin::Door_Left).field("keyLeftDoor", &Cabin::keyLeftDoor)
            .field("angelFB_LeftDoor", &Cabin::angelFB_LeftDoor, {.unit = "deg"})
            .field("Door_Right", &Cabin::Door_Right).field("keyRightDoor", &Cabin::keyRightDoor)
            .field("angelFB_RightDoor", &Cabin::angelFB_RightDoor, {.unit = "deg"})
            .field("Window_Left", &Cabin::Window_Left).field("keyLeftWindow", &Cabin::keyLeftWindow)
            .field("angelFB_LeftWindow", &Cabin::angelFB_LeftWindow, {.unit = "deg"})
            .field("Window_Right", &Cabin::Window_Right).field("keyRightWindow", &Cabin::keyRightWindow)
            .field("angelFB_RightWindow", &Cabin::angelFB_RightWindow, {.unit = "deg"})
            .field("doorS", &Cabin::doorS);
    }

private:
    void toggle(KeyCode key, float angle, Quat& target, bool& shut);
    void ease(Node* part, Quat target, float t);
};

void registerBackhoeTypes();

}  // namespace cy
