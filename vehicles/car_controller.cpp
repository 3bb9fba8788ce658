#include "vehicles/car_controller.h"

#include <algorithm>
#include <cmath>

#include "vehicles/speed_needle.h"

namespace cy {

namespace {
constexpr float kNeedleMin = 0, kNeedleMax = 29;  // world units per second
constexpr float kServiceBrakeBelow = 0.3f;          // m/s: slower than this, throttle drives
constexpr float kAntiLock = 0.85f;                  // of the tyre's peak grip the service brake uses
constexpr float kReleased = 0.8f;                   // of its sliding grip, on a wheel that slides
constexpr float kGovernorBand = 0.04f;              // of the top speed over which the torque fades
}

void CarControllerBase::warnOnce(const char* field) {
    if (std::find(warned_.begin(), warned_.end(), field) != warned_.end()) return;
    warned_.push_back(field);
    log().warning(typeName() + " on \"" + object().path() + "\": \"" + field + "\" is not set");
}

CarControllerBase::WheelData CarControllerBase::SetupWheels(SceneObject* wheel, PhysicsWheel* col) {
    WheelData d;
    d.wheelTransform = wheel ? &wheel->node() : nullptr;
    d.col = col;
    d.wheelStartPos = wheel ? wheel->node().localPosition() : Vec3{};
    d.rotation = 0;
    return d;
}

void CarControllerBase::start() {
    sampleInput();
    if (audioSourceCar) audioSourceCar->pitch = startPitch;
    else warnOnce("audioSourceCar");
    if (rg && COM) rg->setCenterOfMass(COM->node().localPosition());
    else warnOnce(rg ? "COM" : "rg");
    buildWheels();
}

// Only complete pairs get a mesh record; the physics wheels drive either way.
void CarControllerBase::buildWheels() {
    if (wheelsF.size() < WColForward.size()) warnOnce("wheelsF");
    if (wheelsB.size() < WColBack.size()) warnOnce("wheelsB");
    wheels.clear();
    source_.clear();
    for (std::size_t i = 0; i < WColForward.size(); ++i)
        if (i < wheelsF.size() && wheelsF[i] && WColForward[i]) {
            wheels.push_back(SetupWheels(wheelsF[i], WColForward[i]));
            source_.emplace_back(true, i);
        }
    for (std::size_t i = 0; i < WColBack.size(); ++i)
        if (i < wheelsB.size() && wheelsB[i] && WColBack[i]) {
            wheels.push_back(SetupWheels(wheelsB[i], WColBack[i]));
            source_.emplace_back(false, i);
        }
}

// A parked machine (controller switched off, or a crane in crane mode) still
// rolls, settles and gets pushed: its meshes follow the wheels every frame.
void CarControllerBase::awake() { keepSeating(); }
void CarControllerBase::onEnable() { keepSeating(); }

void CarControllerBase::keepSeating() {
    if (!routineRunning("seatWhileParked")) startRoutine("seatWhileParked", seatWhileParked());
}

Routine CarControllerBase::seatWhileParked() {
    for (;;) {
        co_await WaitFrame{};
        if (isActiveAndEnabled() && drives()) continue;  // the physics step seats them
        if (wheels.empty()) buildWheels();
        seatMeshes(clock().deltaTime);
    }
}

bool CarControllerBase::stillThere(std::size_t k) const {
    if (k >= source_.size()) return false;
    auto [front, i] = source_[k];
    const auto& cols = front ? WColForward : WColBack;
    const auto& meshes = front ? wheelsF : wheelsB;
    return i < cols.size() && i < meshes.size() && cols[i] == wheels[k].col && meshes[i] &&
           &meshes[i]->node() == wheels[k].wheelTransform;
}

void CarControllerEX::start() {
    CarControllerBase::start();
    if (audioSourceCar) audioSourceCar->play();
}

void CarControllerBase::SoundCar() {
    if (!audioSourceCar) return;
    float dt = clock().deltaTime;
    audioSourceCar->pitch = starSCar != 0 ? lerp(audioSourceCar->pitch, maxPitch, dt * 0.8f)
                                          : lerp(audioSourceCar->pitch, minPitch, dt * 1.5f);
}

void CarControllerBase::needle() {
    if (rg) UISpeedTractor::ShowSpeed(engine(), rg->velocity().magnitude(), kNeedleMin, kNeedleMax);
}

void CarControllerBase::beep(SceneObject* soundSus, const std::string& clip, bool allowed) {
    if (!keyControllerScript || !keyControllerScript->pressed(keyControllerScript->beepSound) || !allowed) return;
    if (!soundSus) return warnOnce("SoundSus");
    if (auto* s = soundSus->getComponent<SoundEmitter>()) s->playOneShot(clip, 1);
}

void CarControllerBase::update() {
    SoundCar();
    frameExtras();
    sampleInput();
}

// The physics steps of a frame take the input as the last frame left it: every
// step of a frame sees the same input, a release between two steps is not lost,
// and the steps see input changes at the same moments at any frame rate.
void CarControllerBase::sampleInput() {
    sampled_.accel = input().axis("Vertical");
    sampled_.steer = input().axis("Horizontal");
    sampled_.handBrake = input().held(handBrakeKey());
}

void CarControllerBase::fixedUpdate() {
    if (!drives()) return;
    CarMove(sampled_.accel, sampled_.steer);
    UpdateWheels();
}

void CarControllerBase::CarMove(float accel, float steer) {
    float forward = forwardSpeed();
    // Throttle against the motion brakes first (S while rolling forwards), and
    // drives the other way only once the vehicle has all but stopped. The
    // service brake works on every wheel, as a real one does.
    bool service = accel * forward < 0 && std::fabs(forward) > kServiceBrakeBelow;
    float share = governed(accel, forward);
    for (PhysicsWheel* w : WColForward)
        if (w) {
            w->steerAngle = maxSteer * steer;
            w->brakeTorque = service ? serviceBrake(*w, accel) : 0;
        }
    for (PhysicsWheel* w : WColBack) {
        if (!w) continue;
        if (service) {
            w->motorTorque = 0;
            w->brakeTorque = serviceBrake(*w, accel);
        } else if (accel != 0) {
            w->brakeTorque = 0;
            w->motorTorque = maxAccel * accel * share;  // negative throttle drives backwards
        } else {
            w->brakeTorque = braking_on_the_go;  // the motor torque stays as it was
        }
    }
    bool handBrake = sampled_.handBrake;
    bool released = handBrakeBefore_ && !handBrake;
    handBrakeBefore_ = handBrake;
    if (handBrake) {
        for (PhysicsWheel* w : WColBack)
            if (w) w->brakeTorque = maxBrake;
    } else if (released) {
        for (PhysicsWheel* w : WColBack)
            if (w) {
                w->brakeTorque = 0;
                w->motorTorque = maxAccel * accel;
            }
    }
    starSCar = accel;
}

// The hand brake's torque, eased off below what locks the wheel on its load:
// a rolling tyre stops the machine sooner than a sliding one.
float CarControllerBase::serviceBrake(const PhysicsWheel& w, float accel) const {
    float torque = maxBrake * std::fabs(accel);
    if (!w.isGrounded()) return torque;
    // A wheel that has started to slide gets less, until it rolls again.
    bool sliding = std::fabs(w.groundHit().forwardSlip) > w.forwardExtremumSlip;
    float mu = sliding ? w.forwardAsymptoteValue * kReleased : w.forwardExtremumValue * kAntiLock;
    float grip = w.groundHit().force * w.radius * mu * w.forwardStiffness;
    return std::max(0.0f, std::min(torque, grip));
}

float CarControllerBase::forwardSpeed() const {
    if (!rg) return 0;
    float v = dot(rg->velocity(), rg->node().forward());
    return std::isfinite(v) ? v : 0;
}

// Full torque up to just under the set speed, none at it: the machine holds its
// top speed without surging.
float CarControllerBase::governed(float accel, float forward) const {
    float limit = (accel > 0 ? maxSpeed : maxReverseSpeed) / 3.6f;
    if (!(limit > 0) || accel == 0) return 1;
    float along = accel > 0 ? forward : -forward;
    return clamp01((limit - along) / (kGovernorBand * limit));
}

void CarControllerBase::UpdateWheels() {
    seatMeshes(clock().fixedDeltaTime);
    if (showsNeedle()) needle();
}

// Each mesh sits its own wheel's radius above the contact: wheels of different
// sizes on one machine all touch the ground.
void CarControllerBase::seatMeshes(float spinSeconds) {
    Vec3 up = node().up();
    for (std::size_t k = 0; k < wheels.size(); ++k) {
        WheelData& w = wheels[k];
        if (!w.wheelTransform || !w.col || !stillThere(k)) continue;
        Node& mesh = *w.wheelTransform;
        Vec3 p = mesh.localPosition();
        float y;
        WheelHit hit;
        if (w.col->GetGroundHit(hit)) y = p.y - (dot(mesh.position() - hit.point, up) - w.col->radius);
        else y = w.wheelStartPos.y - wheelOffset;
        if (std::isfinite(y)) mesh.setLocalPosition({p.x, y, p.z});
        float r = repeat(w.rotation + spinSeconds * w.col->rpm() * 360 / 60, 360);
        w.rotation = r >= 0 && r < 360 ? r : 0;
        mesh.setLocalRotation(Quat::euler(w.rotation, w.col->steerAngle, 90));
    }
}

// ---- the twins' own steps --------------------------------------------------------

void CarControllerCrane::frameExtras() {
    needle();
    beep(SoundSus, horn, keyHorn_Bool);
}

void CarControllerTruck::frameExtras() {
    needle();
    beep(SoundSus, horn, keyHorn_Bool);
    if (!keyControllerScript) return;
    KeyController& k = *keyControllerScript;
    // The direction flag is set after the step: a change of direction takes a frame.
    if (k.held(k.uPTruckLift) && storUpTruck && min_Bool) {
        LiftTruck();
        liftTruck_Bool = true;
        CheckLiftTruck();
    }
    if (k.held(k.downTruckLift) && storUpTruck && max_Bool) {
        LiftTruck();
        liftTruck_Bool = false;
        CheckLiftTruck();
    }
    SoundEmitter* s = SoundSus ? SoundSus->getComponent<SoundEmitter>() : nullptr;
    if (!s) return;
    if (k.pressed(k.uPTruckLift)) {
        s->clip = suspension;
        s->play();
        s->loop = true;
    } else if (k.released(k.uPTruckLift)) {
        s->stop();
        s->playOneShot(suspensionStop, 1);
    }
    if (k.pressed(k.downTruckLift)) {
        s->clip = suspension;
        s->play();
        s->loop = false;
    } else if (k.released(k.downTruckLift)) {
        s->stop();
        s->playOneShot(suspensionStop, 1);
    }
}

void CarControllerTruck::LiftTruck() {
    float step = speedWheelCol * clock().deltaTime;
    float dy = liftTruck_Bool ? -step : step;
    for (PhysicsWheel* w : WColForward) {
        if (!w) continue;
        w->center.y += dy;
        maxminWheel = w->center.y;
    }
    for (PhysicsWheel* w : WColBack)
        if (w) w->center.y += dy;
}

void CarControllerTruck::CheckLiftTruck() {
    maxminWheel = clamp(maxminWheel, minWheelCol, maxWheelCol);
    min_Bool = maxminWheel != minWheelCol;
    max_Bool = maxminWheel != maxWheelCol;
}

}  // namespace cy
