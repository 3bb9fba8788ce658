// Trailers: the semi-trailer that the truck couples on a key (its leg, its
// rolling wheels and their meshes), and the trailer whose covers swing open.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class KeyController;
class TruckCraneSwitchboard;
class PhysicsBody;
class PhysicsJoint;
class PhysicsWheel;
class SoundEmitter;

class Trailer : public Component {
public:
    static constexpr float kCouplingDistance = 0.1f;  // m, strictly closer couples
    static constexpr float kCoupledMotorTorque = 0.01f;  // N·m, keeps the wheels rolling
    static constexpr float kParkingBrakeMin = 500;       // N·m, a wheel off the ground still stops

    KeyController* keyControllerScript = nullptr;
    TruckCraneSwitchboard* oNOFFTruckCraneScript = nullptr;
    std::vector<Node*> wTransform;       // wheel meshes, in the order of wCol
    std::vector<PhysicsWheel*> wCol;
    Node* centerOfMass = nullptr;
    float motorTrailer = 0;
    std::vector<float> rotValue;         // degrees of spin per wheel mesh
    UiImage* iconPoint = nullptr;        // "couple now" prompt
    SceneObject* pointTruck = nullptr;
    SceneObject* pointTrailer = nullptr;
    float dist = 0;                      // m
    bool onKey = false;
    bool key_joinTrailer_Bool = true;    // not coupled: the next press couples
    PhysicsBody* truck = nullptr;
    PhysicsJoint* trailerJoint = nullptr;
    SceneObject* standTrailer = nullptr; // the support leg
    Vec3 standTrailer_UP, standTrailer_DOWN;
    SoundEmitter* soundTrailer = nullptr;
    std::string soundTrailer_Clip = "coupling";

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void WheelTrailer();
    void JointTrailerTruckON();
    void JointTrailerTruckOFF();

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &Trailer::keyControllerScript)
            .field("oNOFFTruckCraneScript", &Trailer::oNOFFTruckCraneScript)
            .field("wTransform", &Trailer::wTransform)
            .field("wCol", &Trailer::wCol)
            .field("centerOfMass", &Trailer::centerOfMass)
            .field("iconPoint", &Trailer::iconPoint)
            .field("pointTruck", &Trailer::pointTruck)
            .field("pointTrailer", &Trailer::pointTrailer)
            .field("truck", &Trailer::truck)
            .field("trailerJoint", &Trailer::trailerJoint)
            .field("standTrailer", &Trailer::standTrailer)
            .field("standTrailer_UP", &Trailer::standTrailer_UP, {.unit = "m"})
            .field("standTrailer_DOWN", &Trailer::standTrailer_DOWN, {.unit = "m"})
            .field("soundTrailer", &Trailer::soundTrailer)
            .field("soundTrailer_Clip", &Trailer::soundTrailer_Clip)
            .field("key_joinTrailer_Bool", &Trailer::key_joinTrailer_Bool);
        t.op("JointTrailerTruckON", &Trailer::JointTrailerTruckON)
            .op("JointTrailerTruckOFF", &Trailer::JointTrailerTruckOFF);
    }

private:
    bool truckEngineRuns() const;
};

// A trailer with a left wall, a right wall and a back door that swing open.
class Trailer2 : public Component {
public:
    KeyController* keyControllerScript = nullptr;
    Node* cover0 = nullptr;  // left wall
    Node* cover1 = nullptr;  // right wall
    Node* cover2 = nullptr;  // back door
    float angelFB_coverLeft = 0, angelFB_coverRight = 0, angelFB_coverBack = 0;  // degrees
    float smooth = 0.3f;
    Quat tRotation_coverLeft, tRotation_coverRight, tRotation_coverBack;
    bool a = true;  // shut: the next press opens

    void start() override;
    void update() override;
    void Toggle();  // the key's action, for a button

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &Trailer2::keyControllerScript)
            .field("cover0", &Trailer2::cover0)
            .field("cover1", &Trailer2::cover1)
            .field("cover2", &Trailer2::cover2)
            .field("angelFB_coverLeft", &Trailer2::angelFB_coverLeft, {.unit = "degrees"})
            .field("angelFB_coverRight", &Trailer2::angelFB_coverRight, {.unit = "degrees"})
            .field("angelFB_coverBack", &Trailer2::angelFB_coverBack, {.unit = "degrees"})
            .field("smooth", &Trailer2::smooth);
        t.op("Toggle", &Trailer2::Toggle);
    }
};

void registerTrailerTypes();

}  // namespace cy
