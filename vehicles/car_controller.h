// The wheeled drive controllers: throttle, brakes and steering onto the physics
// wheels every physics step, wheel meshes placed where the wheels are, engine
// pitch, speed needle and horn every frame. CraneTruckDrive (truck crane),
// TruckDrive (truck, forklift, tractor: with the body lift) and
// BackhoeDrive (backhoe loader) share one implementation; what differs is
// listed in each class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/key_controller.h"
#include "controls/truck_crane.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"

namespace cy {

class DriveController : public EngineSoundSource {
public:
    struct WheelData {
        Node* mesh = nullptr;           // the visible wheel mesh
        PhysicsWheel* wheel = nullptr;  // the physics wheel it follows
        Vec3 meshStart;                 // local position of the mesh at set-up
        float rotation = 0;             // degrees of spin, [0, 360)
    };

    // ---- scene fields (BackhoeDrive has no keys) ----
    KeyController* keys = nullptr;
    PhysicsBody* body = nullptr;
    std::vector<PhysicsWheel*> steeredWheels;  // steered
    std::vector<PhysicsWheel*> drivenWheels;   // driven and braked
    std::vector<SceneObject*> steeredMeshes;   // meshes, same order as steeredWheels
    std::vector<SceneObject*> drivenMeshes;
    float wheelOffset = 0.1f;             // m a mesh hangs below its set-up height in the air
    float wheelRadius = 0.13f;            // m, seats a mesh on the contact point
    float maxSteer = 30;                  // degrees at full steering
    float maxAccel = 25;                  // N·m at full throttle
    float maxBrake = 50;                  // N·m, hand brake
    float coastBrake = 980;               // N·m on the driven wheels at zero throttle
    SceneObject* centerOfMass = nullptr;  // its local position becomes the centre of mass
    float maxSpeed = 0;                   // km/h the governor holds forwards (0: none)
    float maxReverseSpeed = 0;            // km/h in reverse (0: none)
    // ---- state ----
    std::vector<WheelData> wheels;
    float startPitch = 1;
    float minPitch = 0, maxPitch = 0;  // engine-sound pitch idle / under throttle
    SoundEmitter* engineAudio = nullptr;
    SoundEmitter* engineSound() override { return engineAudio; }
    float throttle = 0;  // throttle of the latest physics step

    void applyDrive(float accel, float steer);
    // Parked while another machine is driven: no drive, the coasting brake eased
    // as a pedal-up coast eases it while the machine still rolls.
    void coastParked();

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    int handBrakeCode() const { return handBrakeKey(); }

protected:
    // The differences between the twins.
    virtual bool drives() const { return true; }  // the physics-step gate
    virtual int handBrakeKey() const { return keys ? keys->handBrake.value : 0; }
    virtual bool showsNeedle() const { return true; }
    virtual void frameExtras() {}  // after the engine sound
    void needle();
    float forwardSpeed() const;                                    // m/s along the vehicle, + forwards
    float governed(float accel, float forward) const;              // share of the motor torque left
    float serviceBrake(const PhysicsWheel& w, float accel) const;  // N·m
    float lockFree(const PhysicsWheel& w, float torque) const;     // N·m the tyre takes without locking
    float coastBrakeAt(const PhysicsWheel& w, float forward) const;  // N·m with the pedal up
    float tractionLimited(const PhysicsWheel& w, float torque) const;  // N·m the tyre can carry
    float spinLimited(const PhysicsWheel& w, float torque) const;      // N·m the motor gives at the wheel's spin
    float driveTorque(const PhysicsWheel& w, float torque) const;      // N·m, both limits
    void beep(SceneObject* soundSus, const std::string& clip, bool allowed);
    void warnOnce(const char* field);

    template <class T, class B> static void describeCommon(B& t, bool keys) {
        if (keys) t.field("keyControllerScript", &T::keys);
        t.field("rg", &T::body)
            .field("WColForward", &T::steeredWheels)
            .field("WColBack", &T::drivenWheels)
            .field("wheelsF", &T::steeredMeshes)
            .field("wheelsB", &T::drivenMeshes)
            .field("wheelOffset", &T::wheelOffset, {.unit = "m"})
            .field("wheelRadius", &T::wheelRadius, {.unit = "m"})
            .field("maxSteer", &T::maxSteer, {.unit = "degrees"})
            .field("maxAccel", &T::maxAccel, {.unit = "N·m"})
            .field("maxBrake", &T::maxBrake, {.unit = "N·m"})
            .field("braking_on_the_go", &T::coastBrake, {.unit = "N·m"})
            .field("COM", &T::centerOfMass)
            .field("maxSpeed", &T::maxSpeed, {.unit = "km/h", .min = 0, .max = 500})
            .field("maxReverseSpeed", &T::maxReverseSpeed, {.unit = "km/h", .min = 0, .max = 500})
            .field("minPitch", &T::minPitch)
            .field("maxPitch", &T::maxPitch)
            .field("audioSourceCar", &T::engineAudio);
    }

private:
    static WheelData wheelRecord(SceneObject* wheel, PhysicsWheel* col);
    void pitchEngine();
    void updateWheels();
    struct Sampled {
        float accel = 0, steer = 0;
        bool handBrake = false;
    };
    // The input at the end of each recent frame: the axes as they stood then, and the hand
    // brake as it was held over that frame. A physics step reads them at its own start.
    struct InputNode {
        float time = 0;
        Sampled input;
    };
    void sampleInput();
    void recordFrameInput(float frameEnd);
    Sampled inputAt(float time) const;
    std::vector<InputNode> inputNodes_;
    std::int64_t recordedFrame_ = -1;
    void buildWheels();
    void seatMeshes(float spinSeconds);
    void keepSeating();
    Routine seatWhileParked();
    bool stillThere(std::size_t k) const;
    Sampled sampled_;               // what the physics steps use
    bool handBrakeBefore_ = false;  // held at the previous applyDrive
    std::vector<std::string> warned_;
    // Where each entry of `wheels` came from (steered list or not, index), so an
    // entry whose wheel or mesh has been destroyed is skipped, never followed.
    std::vector<std::pair<bool, std::size_t>> source_;
};

class CraneTruckDrive : public DriveController {
public:
    SceneObject* hornSource = nullptr;  // its SoundEmitter plays the horn
    std::string horn;                   // clip
    bool hornAllowed = false;           // horn allowed (the switchboard sets it)
    bool drivingEnabled = true;         // driving enabled; false in crane mode

    template <class B> static void describe(B& t) {
        describeCommon<CraneTruckDrive>(t, true);
        t.field("SoundSus", &CraneTruckDrive::hornSource)
            .field("horn", &CraneTruckDrive::horn)
            .field("keyHorn_Bool", &CraneTruckDrive::hornAllowed)
            .field("blockCarController", &CraneTruckDrive::drivingEnabled);
    }

protected:
    bool drives() const override { return drivingEnabled; }
    void frameExtras() override;
};

class TruckDrive : public DriveController {
public:
    float wheelCenterMax = 0, wheelCenterMin = 0;  // m, bounds of a wheel centre's local y
    float liftSpeed = 0;                           // m/s of centre travel
    float lastWheelCenter = 0;                     // last steered centre y after a lift step
    bool mayRise = true, maySink = true;           // may still rise / may still sink
    bool bodyGoesUp = true;                        // true: centres down, body up
    std::string suspension, suspensionStop;        // clips
    SceneObject* hornSource = nullptr;
    std::string horn;
    bool hornAllowed = false;
    bool liftAllowed = true;  // body lift allowed


    template <class B> static void describe(B& t) {
        describeCommon<TruckDrive>(t, true);
        t.field("maxWheelCol", &TruckDrive::wheelCenterMax, {.unit = "m"})
            .field("minWheelCol", &TruckDrive::wheelCenterMin, {.unit = "m"})
            .field("speedWheelCol", &TruckDrive::liftSpeed, {.unit = "m/s"})
            .field("suspension", &TruckDrive::suspension)
            .field("suspensionStop", &TruckDrive::suspensionStop)
            .field("SoundSus", &TruckDrive::hornSource)
            .field("horn", &TruckDrive::horn)
            .field("keyHorn_Bool", &TruckDrive::hornAllowed)
            .field("storUpTruck", &TruckDrive::liftAllowed);
    }

protected:
    void frameExtras() override;

private:
    void liftStep(float seconds);
    void checkLiftLimits();
};

class BackhoeDrive : public DriveController {
public:
    static constexpr int kHandBrakeKey = key::LeftShift;

    void start() override;

    template <class B> static void describe(B& t) { describeCommon<BackhoeDrive>(t, false); }

protected:
    int handBrakeKey() const override { return kHandBrakeKey; }
    bool showsNeedle() const override { return false; }
};

// A machine parked while another is driven (its drive controller off) coasts to its
// stop on the eased coasting brake; the machine switches of the yards call it every step.
void coastIfParked(SceneObject& machine);

}  // namespace cy
