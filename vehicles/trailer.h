// Trailers: the semi-trailer that the truck couples on a key (its leg, its
// rolling wheels and their meshes), and the trailer whose covers swing open.
#pragma once

#include <cstdint>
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
    static constexpr float kCouplingDistance = 0.1f;     // m, strictly closer couples
    static constexpr float kCoupledMotorTorque = 0.01f;  // N·m, keeps the wheels rolling
    static constexpr float kParkingBrakeMin = 500;       // N·m, a wheel off the ground still stops

    KeyController* keys = nullptr;
    TruckCraneSwitchboard* switchboard = nullptr;
    std::vector<Node*> wheelMeshes;  // wheel meshes, in the order of wheels
    std::vector<PhysicsWheel*> wheels;
    Node* centerOfMass = nullptr;
    float rollingTorque = 0;
    std::vector<float> wheelSpin;   // degrees of spin per wheel mesh
    UiImage* coupleIcon = nullptr;  // "couple now" prompt
    SceneObject* truckHitch = nullptr;
    SceneObject* trailerHitch = nullptr;
    float hitchGap = 0;     // m, at the end of the frame
    float closestGap = 0;   // m, the nearest the hitches came over this frame's physics steps
    bool canCouple = false;
    bool uncoupled = true;  // not coupled: the next press couples
    PhysicsBody* truckBody = nullptr;
    PhysicsJoint* hitchJoint = nullptr;
    SceneObject* supportLeg = nullptr;  // the support leg
    Vec3 legRaised, legLowered;
    SoundEmitter* couplingSound = nullptr;
    std::string couplingClip = "coupling";

    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    void couple();
    void uncouple();

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &Trailer::keys)
            .field("oNOFFTruckCraneScript", &Trailer::switchboard)
            .field("wTransform", &Trailer::wheelMeshes)
            .field("wCol", &Trailer::wheels)
            .field("centerOfMass", &Trailer::centerOfMass)
            .field("iconPoint", &Trailer::coupleIcon)
            .field("pointTruck", &Trailer::truckHitch)
            .field("pointTrailer", &Trailer::trailerHitch)
            .field("truck", &Trailer::truckBody)
            .field("trailerJoint", &Trailer::hitchJoint)
            .field("standTrailer", &Trailer::supportLeg)
            .field("standTrailer_UP", &Trailer::legRaised, {.unit = "m"})
            .field("standTrailer_DOWN", &Trailer::legLowered, {.unit = "m"})
            .field("soundTrailer", &Trailer::couplingSound)
            .field("soundTrailer_Clip", &Trailer::couplingClip)
            .field("dist", &Trailer::hitchGap, {.unit = "m"})
            .field("key_joinTrailer_Bool", &Trailer::uncoupled);
        t.op("JointTrailerTruckON", &Trailer::couple)
            .op("JointTrailerTruckOFF", &Trailer::uncouple);
    }

private:
    void placeWheelMeshes();
    bool truckEngineRuns() const;
    void followHitches();
    Vec3 lastOffset;  // trailer hitch from truck hitch, where the last look saw it
    bool seenOffset = false;
    std::int64_t lookedInFrame = -1;
};

// A trailer with a left wall, a right wall and a back door that swing open.
class CoveredTrailer : public Component {
public:
    KeyController* keys = nullptr;
    Node* leftWall = nullptr;                                        // left wall
    Node* rightWall = nullptr;                                       // right wall
    Node* backDoor = nullptr;                                        // back door
    float leftWallAngle = 0, rightWallAngle = 0, backDoorAngle = 0;  // degrees
    float smooth = 0.3f;
    Quat leftWallGoal, rightWallGoal, backDoorGoal;
    bool shut = true;  // shut: the next press opens

    void start() override;
    void update() override;
    void toggle();  // the key's action, for a button

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &CoveredTrailer::keys)
            .field("cover0", &CoveredTrailer::leftWall)
            .field("cover1", &CoveredTrailer::rightWall)
            .field("cover2", &CoveredTrailer::backDoor)
            .field("angelFB_coverLeft", &CoveredTrailer::leftWallAngle, {.unit = "degrees"})
            .field("angelFB_coverRight", &CoveredTrailer::rightWallAngle, {.unit = "degrees"})
            .field("angelFB_coverBack", &CoveredTrailer::backDoorAngle, {.unit = "degrees"})
            .field("smooth", &CoveredTrailer::smooth);
        t.op("Toggle", &CoveredTrailer::toggle);
    }
};

void registerTrailerTypes();

}  // namespace cy
