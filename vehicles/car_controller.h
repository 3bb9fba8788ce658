// The wheeled drive controllers: throttle, brakes and steering onto the physics
// wheels every physics step, wheel meshes placed where the wheels are, engine
// pitch, speed needle and horn every frame. CarControllerCrane (truck crane),
// CarControllerTruck (truck, forklift, tractor: with the body lift) and
// CarControllerEX (backhoe loader) share one implementation; what differs is
// listed in each class.
#pragma once

#include <string>
#include <vector>

#include "controls/key_controller.h"
#include "controls/truck_crane.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"

namespace cy {

class CarControllerBase : public EngineSoundSource {
public:
    struct WheelData {
        Node* wheelTransform = nullptr;  // the visible wheel mesh
        PhysicsWheel* col = nullptr;     // the physics wheel it follows
        Vec3 wheelStartPos;              // local position of the mesh at set-up
        float rotation = 0;              // degrees of spin, [0, 360)
    };

    // ---- scene fields (CarControllerEX has no keyControllerScript) ----
    KeyController* keyControllerScript = nullptr;
    PhysicsBody* rg = nullptr;
    std::vector<PhysicsWheel*> WColForward;  // steered
    std::vector<PhysicsWheel*> WColBack;     // driven and braked
    std::vector<SceneObject*> wheelsF;       // meshes, same order as WColForward
    std::vector<SceneObject*> wheelsB;
    float wheelOffset = 0.1f;         // m a mesh hangs below its set-up height in the air
    float wheelRadius = 0.13f;        // m, seats a mesh on the contact point
    float maxSteer = 30;              // degrees at full steering
    float maxAccel = 25;              // N·m at full throttle
    float maxBrake = 50;              // N·m, hand brake
    float braking_on_the_go = 980;    // N·m on the driven wheels at zero throttle
    SceneObject* COM = nullptr;       // its local position becomes the centre of mass
    float maxSpeed = 0;               // km/h the governor holds forwards (0: none)
    float maxReverseSpeed = 0;        // km/h in reverse (0: none)
    // ---- state ----
    std::vector<WheelData> wheels;
    float startPitch = 1;
    float minPitch = 0, maxPitch = 0;  // engine-sound pitch idle / under throttle
    SoundEmitter* audioSourceCar = nullptr;
    SoundEmitter* engineSound() override { return audioSourceCar; }
    float starSCar = 0;                // throttle of the latest physics step

    static WheelData SetupWheels(SceneObject* wheel, PhysicsWheel* col);
    void SoundCar();
    void CarMove(float accel, float steer);
    void UpdateWheels();

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void fixedUpdate() override;
    int handBrakeCode() const { return handBrakeKey(); }

protected:
    // The differences between the twins.
    virtual bool drives() const { return true; }            // the physics-step gate
    virtual int handBrakeKey() const { return keyControllerScript ? keyControllerScript->handBrake.value : 0; }
    virtual bool showsNeedle() const { return true; }
    virtual void frameExtras() {}                           // after the engine sound
    void needle();
    float forwardSpeed() const;                              // m/s along the vehicle, + forwards
    float governed(float accel, float forward) const;       // share of the motor torque left
    float serviceBrake(const PhysicsWheel& w, float accel) const;  // N·m
    void beep(SceneObject* soundSus, const std::string& clip, bool allowed);
    void warnOnce(const char* field);

    template <class T, class B> static void describeCommon(B& t, bool keys) {
        if (keys) t.field("keyControllerScript", &T::keyControllerScript);
        t.field("rg", &T::rg)
            .field("WColForward", &T::WColForward)
            .field("WColBack", &T::WColBack)
            .field("wheelsF", &T::wheelsF)
            .field("wheelsB", &T::wheelsB)
            .field("wheelOffset", &T::wheelOffset, {.unit = "m"})
            .field("wheelRadius", &T::wheelRadius, {.unit = "m"})
            .field("maxSteer", &T::maxSteer, {.unit = "degrees"})
            .field("maxAccel", &T::maxAccel, {.unit = "N·m"})
            .field("maxBrake", &T::maxBrake, {.unit = "N·m"})
            .field("braking_on_the_go", &T::braking_on_the_go, {.unit = "N·m"})
            .field("COM", &T::COM)
            .field("maxSpeed", &T::maxSpeed, {.unit = "km/h", .min = 0, .max = 500})
            .field("maxReverseSpeed", &T::maxReverseSpeed, {.unit = "km/h", .min = 0, .max = 500})
            .field("minPitch", &T::minPitch)
            .field("maxPitch", &T::maxPitch)
            .field("audioSourceCar", &T::audioSourceCar);
    }

private:
    struct Sampled {
        float accel = 0, steer = 0;
        bool handBrake = false;
    };
    void sampleInput();
    void buildWheels();
    void seatMeshes(float spinSeconds);
    void keepSeating();
    Routine seatWhileParked();
    bool stillThere(std::size_t k) const;
    Sampled sampled_;                    // what the physics steps use
    bool handBrakeBefore_ = false;       // held at the previous CarMove
    std::vector<std::string> warned_;
    // Where each entry of `wheels` came from (steered list or not, index), so an
    // entry whose wheel or mesh has been destroyed is skipped, never followed.
    std::vector<std::pair<bool, std::size_t>> source_;
};

class CarControllerCrane : public CarControllerBase {
public:
    SceneObject* SoundSus = nullptr;  // its SoundEmitter plays the horn
    std::string horn;                 // clip
    bool keyHorn_Bool = false;        // horn allowed (the switchboard sets it)
    bool blockCarController = true;   // driving enabled; false in crane mode

    template <class B> static void describe(B& t) {
        describeCommon<CarControllerCrane>(t, true);
        t.field("SoundSus", &CarControllerCrane::SoundSus)
            .field("horn", &CarControllerCrane::horn)
            .field("keyHorn_Bool", &CarControllerCrane::keyHorn_Bool)
            .field("blockCarController", &CarControllerCrane::blockCarController);
    }

protected:
    bool drives() const override { return blockCarController; }
    void frameExtras() override;
};

class CarControllerTruck : public CarControllerBase {
public:
    float maxWheelCol = 0, minWheelCol = 0;  // m, bounds of a wheel centre's local y
    float speedWheelCol = 0;                 // m/s of centre travel
    float maxminWheel = 0;                   // last steered centre y after a lift step
    bool min_Bool = true, max_Bool = true;   // may still rise / may still sink
    bool liftTruck_Bool = true;              // true: centres down, body up
    std::string suspension, suspensionStop;  // clips
    SceneObject* SoundSus = nullptr;
    std::string horn;
    bool keyHorn_Bool = false;
    bool storUpTruck = true;                 // body lift allowed

    void LiftTruck();
    void CheckLiftTruck();

    template <class B> static void describe(B& t) {
        describeCommon<CarControllerTruck>(t, true);
        t.field("maxWheelCol", &CarControllerTruck::maxWheelCol, {.unit = "m"})
            .field("minWheelCol", &CarControllerTruck::minWheelCol, {.unit = "m"})
            .field("speedWheelCol", &CarControllerTruck::speedWheelCol, {.unit = "m/s"})
            .field("suspension", &CarControllerTruck::suspension)
            .field("suspensionStop", &CarControllerTruck::suspensionStop)
            .field("SoundSus", &CarControllerTruck::SoundSus)
            .field("horn", &CarControllerTruck::horn)
            .field("keyHorn_Bool", &CarControllerTruck::keyHorn_Bool)
            .field("storUpTruck", &CarControllerTruck::storUpTruck);
    }

protected:
    void frameExtras() override;
};

class CarControllerEX : public CarControllerBase {
public:
    static constexpr int kHandBrakeKey = 304;  // left Shift

    void start() override;

    template <class B> static void describe(B& t) { describeCommon<CarControllerEX>(t, false); }

protected:
    int handBrakeKey() const override { return kHandBrakeKey; }
    bool showsNeedle() const override { return false; }
};

}  // namespace cy
