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
constexpr float kMotorTopOver = 1.1f;               // the motor's top wheel spin, as the top speed's
constexpr float kMotorFade = 0.1f;                  // of it over which the motor's torque fades
}

void DriveController::warnOnce(const char* field) {
    if (std::find(warned_.begin(), warned_.end(), field) != warned_.end()) return;
    warned_.push_back(field);
    log().warning(typeName() + " on \"" + object().path() + "\": \"" + field + "\" is not set");
}

DriveController::WheelData DriveController::wheelRecord(SceneObject* wheel, PhysicsWheel* col) {
    WheelData d;
    d.mesh = wheel ? &wheel->node() : nullptr;
    d.wheel = col;
    d.meshStart = wheel ? wheel->node().localPosition() : Vec3{};
    d.rotation = 0;
    return d;
}

void DriveController::start() {
    sampleInput();
    if (engineAudio) engineAudio->pitch = startPitch;
    else warnOnce("audioSourceCar");
    if (body && centerOfMass) body->setCenterOfMass(centerOfMass->node().localPosition());
    else warnOnce(body ? "COM" : "rg");
    buildWheels();
}

// Only complete pairs get a mesh record; the physics wheels drive either way.
void DriveController::buildWheels() {
    if (steeredMeshes.size() < steeredWheels.size()) warnOnce("wheelsF");
    if (drivenMeshes.size() < drivenWheels.size()) warnOnce("wheelsB");
    wheels.clear();
    source_.clear();
    for (std::size_t i = 0; i < steeredWheels.size(); ++i)
        if (i < steeredMeshes.size() && steeredMeshes[i] && steeredWheels[i]) {
            wheels.push_back(wheelRecord(steeredMeshes[i], steeredWheels[i]));
            source_.emplace_back(true, i);
        }
    for (std::size_t i = 0; i < drivenWheels.size(); ++i)
        if (i < drivenMeshes.size() && drivenMeshes[i] && drivenWheels[i]) {
            wheels.push_back(wheelRecord(drivenMeshes[i], drivenWheels[i]));
            source_.emplace_back(false, i);
        }
}

// A parked machine (controller switched off, or a crane in crane mode) still
// rolls, settles and gets pushed: its meshes follow the wheels every frame.
void DriveController::awake() { keepSeating(); }
void DriveController::onEnable() { keepSeating(); }

void DriveController::keepSeating() {
    if (!routineRunning("seatWhileParked")) startRoutine("seatWhileParked", seatWhileParked());
}

Routine DriveController::seatWhileParked() {
    for (;;) {
        co_await WaitFrame{};
        if (isActiveAndEnabled() && drives()) continue;  // the physics step seats them
        if (wheels.empty()) buildWheels();
        seatMeshes(clock().deltaTime);
    }
}

bool DriveController::stillThere(std::size_t k) const {
    if (k >= source_.size()) return false;
    auto [front, i] = source_[k];
    const auto& cols = front ? steeredWheels : drivenWheels;
    const auto& meshes = front ? steeredMeshes : drivenMeshes;
    return i < cols.size() && i < meshes.size() && cols[i] == wheels[k].wheel && meshes[i] &&
           &meshes[i]->node() == wheels[k].mesh;
}

void BackhoeDrive::start() {
    DriveController::start();
    if (engineAudio) engineAudio->play();
}

void DriveController::pitchEngine() {
    if (!engineAudio) return;
    float dt = clock().deltaTime;
    engineAudio->pitch = throttle != 0 ? lerp(engineAudio->pitch, maxPitch, dt * 0.8f)
                                          : lerp(engineAudio->pitch, minPitch, dt * 1.5f);
}

void DriveController::needle() {
    if (body) SpeedNeedle::showSpeed(engine(), body->velocity().magnitude(), kNeedleMin, kNeedleMax);
}

void DriveController::beep(SceneObject* soundSus, const std::string& clip, bool allowed) {
    if (!keys || !keys->pressed(keys->horn) || !allowed) return;
    if (!soundSus) return warnOnce("SoundSus");
    if (auto* s = soundSus->getComponent<SoundEmitter>()) s->playOneShot(clip, 1);
}

void DriveController::update() {
    pitchEngine();
    frameExtras();
    sampleInput();
}

// A physics step drives with the input as it stood at the step's own start, read between the
// frames around it: the keys' eased throttle ramps between frames, so a run at 30, 60 or 144 Hz
// sees the pedal where a 50 Hz run sees it (there, a step starts where a frame ends, and reads
// what the last frame left). The hand brake is taken as held over the frame the step starts in.
void DriveController::sampleInput() {
    recordFrameInput(clock().time);
    sampled_ = inputNodes_.back().input;  // what the next step reads, where a step starts at a frame's end
}

// A key that changed inside the frame turns its axis there: that moment gets a record of
// its own, so a step starting before it reads the pedal as it stood before the change.
void DriveController::recordFrameInput(float frameEnd) {
    if (recordedFrame_ == clock().frameCount) return;
    recordedFrame_ = clock().frameCount;
    const InputState& in = input();
    bool handBrake = in.held(handBrakeKey());
    float frameStart = inputNodes_.empty() ? frameEnd - clock().deltaTime : inputNodes_.back().time;
    std::vector<float> turns;
    for (const char* axis : {"Vertical", "Horizontal"})
        for (const InputState::AxisPoint& p : in.axisPath(axis))
            if (p.share > 0 && p.share < 1) turns.push_back(p.share);
    std::sort(turns.begin(), turns.end());
    if (!inputNodes_.empty())
        for (float share : turns)
            inputNodes_.push_back({lerp(frameStart, frameEnd, share),
                                   {in.axisAt("Vertical", share), in.axisAt("Horizontal", share), handBrake}});
    Sampled now{in.axis("Vertical"), in.axis("Horizontal"), handBrake};
    inputNodes_.push_back({frameEnd, now});
    sampled_ = now;
    // A tenth of a second back is more than a physics step ever reads.
    while (inputNodes_.size() > 2 && inputNodes_[1].time < frameEnd - 0.1f) inputNodes_.erase(inputNodes_.begin());
}

DriveController::Sampled DriveController::inputAt(float time) const {
    if (inputNodes_.empty()) return sampled_;
    constexpr float kSame = 1e-4f;  // the step and frame clocks add up their floats apart
    std::size_t i = 0;
    while (i < inputNodes_.size() && inputNodes_[i].time < time - kSame) ++i;
    if (i == 0) return inputNodes_.front().input;
    if (i == inputNodes_.size()) return inputNodes_.back().input;
    const InputNode &a = inputNodes_[i - 1], &b = inputNodes_[i];
    float span = b.time - a.time;
    float t = span > kSame ? clamp01((time - a.time) / span) : 1;
    return {lerp(a.input.accel, b.input.accel, t), lerp(a.input.steer, b.input.steer, t), b.input.handBrake};
}

void DriveController::fixedUpdate() {
    if (!drives()) return;
    // The frame these steps run in has eased the axes already; its end is the last frame's end
    // plus its delta. With no record of the last frame (just switched on), the input as it is.
    if (recordedFrame_ != clock().frameCount && recordedFrame_ != clock().frameCount - 1) inputNodes_.clear();
    if (inputNodes_.empty()) {
        sampled_ = {input().axis("Vertical"), input().axis("Horizontal"), input().held(handBrakeKey())};
    } else {
        recordFrameInput(inputNodes_.back().time + clock().unscaledDeltaTime * clock().timeScale);
        sampled_ = inputAt(clock().fixedTime - clock().fixedDeltaTime);
    }
    applyDrive(sampled_.accel, sampled_.steer);
    updateWheels();
}

void DriveController::applyDrive(float accel, float steer) {
    float forward = forwardSpeed();
    // Throttle against the motion brakes first (S while rolling forwards), and
    // drives the other way only once the vehicle has all but stopped. The
    // service brake works on every wheel, as a real one does.
    bool service = accel * forward < 0 && std::fabs(forward) > kServiceBrakeBelow;
    float share = governed(accel, forward);
    for (PhysicsWheel* w : steeredWheels)
        if (w) {
            w->steerAngle = maxSteer * steer;
            w->brakeTorque = service ? serviceBrake(*w, accel) : 0;
        }
    for (PhysicsWheel* w : drivenWheels) {
        if (!w) continue;
        if (service) {
            w->motorTorque = 0;
            w->brakeTorque = serviceBrake(*w, accel);
        } else if (accel != 0) {
            w->brakeTorque = 0;
            w->motorTorque = driveTorque(*w, maxAccel * accel * share);  // negative throttle drives backwards
        } else {
            // Pedal up: no drive at all, so the coast does not hang on how the
            // frames cut the pedal's last ramp down. Rolling, the brake takes no
            // more than the tyre gives back; standing, all of it holds the machine.
            w->motorTorque = 0;
            w->brakeTorque = coastBrakeAt(*w, forward);
        }
    }
    bool handBrake = sampled_.handBrake;
    bool released = handBrakeBefore_ && !handBrake;
    handBrakeBefore_ = handBrake;
    if (handBrake) {
        for (PhysicsWheel* w : drivenWheels)
            if (w) w->brakeTorque = maxBrake;
    } else if (released) {
        for (PhysicsWheel* w : drivenWheels)
            if (w) {
                w->brakeTorque = 0;
                w->motorTorque = driveTorque(*w, maxAccel * accel);
            }
    }
    throttle = accel;
}

// The hand brake's torque, eased off below what locks the wheel on its load:
// a rolling tyre stops the machine sooner than a sliding one.
float DriveController::serviceBrake(const PhysicsWheel& w, float accel) const {
    return lockFree(w, maxBrake * std::fabs(accel));
}

float DriveController::coastBrakeAt(const PhysicsWheel& w, float forward) const {
    return std::fabs(forward) > kServiceBrakeBelow ? lockFree(w, coastBrake) : coastBrake;
}

void DriveController::coastParked() {
    float forward = forwardSpeed();
    for (PhysicsWheel* w : drivenWheels)
        if (w) {
            w->motorTorque = 0;
            w->brakeTorque = coastBrakeAt(*w, forward);
        }
}

void coastIfParked(SceneObject& machine) {
    if (auto* c = machine.getComponentInChildren<DriveController>(); c && !c->enabled()) c->coastParked();
}

// A brake torque no more than the tyre can give back through the road: on a
// lightly loaded axle (a truck's rear tandem as the nose dips) a fixed torque
// would lock the wheels and slide them.
float DriveController::lockFree(const PhysicsWheel& w, float torque) const {
    if (!w.isGrounded()) return torque;
    // A wheel that has started to slide gets less, until it rolls again.
    bool sliding = std::fabs(w.groundHit().forwardSlip) > w.forwardExtremumSlip;
    float mu = sliding ? w.forwardAsymptoteValue * kReleased : w.forwardExtremumValue * kAntiLock;
    float grip = w.groundHit().force * w.radius * mu * w.forwardStiffness;
    return std::max(0.0f, std::min(torque, grip));
}

// The drive, like the service brake, eases off a wheel that has started to spin
// until it grips again: a light axle over a kerb does not wind a wheel up.
float DriveController::tractionLimited(const PhysicsWheel& w, float torque) const {
    if (!w.isGrounded() || std::fabs(w.groundHit().forwardSlip) <= w.forwardExtremumSlip) return torque;
    float grip = w.groundHit().force * w.radius * w.forwardAsymptoteValue * kReleased * w.forwardStiffness;
    return std::isfinite(grip) ? clamp(torque, -std::max(0.0f, grip), std::max(0.0f, grip)) : torque;
}

// The motor turns the wheels no faster than a little over the top speed (its
// gearing): a wheel lifted in a tight turn does not wind up to thousands of rpm
// and land spinning.
float DriveController::spinLimited(const PhysicsWheel& w, float torque) const {
    float top = (torque > 0 ? maxSpeed : maxReverseSpeed) / 3.6f;
    if (!(top > 0) || torque == 0) return torque;
    float most = kMotorTopOver * top / std::max(0.01f, w.radius);  // rad/s
    float spin = w.rpm() * 2 * kPi / 60 * (torque > 0 ? 1 : -1);
    return torque * clamp01((most - spin) / (kMotorFade * most));
}

float DriveController::driveTorque(const PhysicsWheel& w, float torque) const {
    return spinLimited(w, tractionLimited(w, torque));
}

float DriveController::forwardSpeed() const {
    if (!body) return 0;
    float v = dot(body->velocity(), body->node().forward());
    return std::isfinite(v) ? v : 0;
}

// Full torque up to just under the set speed, none at it: the machine holds its
// top speed without surging.
float DriveController::governed(float accel, float forward) const {
    float limit = (accel > 0 ? maxSpeed : maxReverseSpeed) / 3.6f;
    if (!(limit > 0) || accel == 0) return 1;
    float along = accel > 0 ? forward : -forward;
    return clamp01((limit - along) / (kGovernorBand * limit));
}

void DriveController::updateWheels() {
    seatMeshes(clock().fixedDeltaTime);
    if (showsNeedle()) needle();
}

// Each mesh sits its own wheel's radius above the contact: wheels of different
// sizes on one machine all touch the ground.
void DriveController::seatMeshes(float spinSeconds) {
    Vec3 up = node().up();
    for (std::size_t k = 0; k < wheels.size(); ++k) {
        WheelData& w = wheels[k];
        if (!w.mesh || !w.wheel || !stillThere(k)) continue;
        Node& mesh = *w.mesh;
        Vec3 p = mesh.localPosition();
        float y;
        WheelHit hit;
        if (w.wheel->getGroundHit(hit)) y = p.y - (dot(mesh.position() - hit.point, up) - w.wheel->radius);
        else y = w.meshStart.y - wheelOffset;
        if (std::isfinite(y)) mesh.setLocalPosition({p.x, y, p.z});
        float r = repeat(w.rotation + spinSeconds * w.wheel->rpm() * 360 / 60, 360);
        w.rotation = r >= 0 && r < 360 ? r : 0;
        mesh.setLocalRotation(Quat::euler(w.rotation, w.wheel->steerAngle, 90));
    }
}

// ---- the twins' own steps --------------------------------------------------------

void CraneTruckDrive::frameExtras() {
    needle();
    beep(hornSource, horn, hornAllowed);
}

void TruckDrive::frameExtras() {
    needle();
    beep(hornSource, horn, hornAllowed);
    if (!keys) return;
    KeyController& k = *keys;
    // The direction flag is set after the step: a change of direction takes a frame. Each key
    // steps for the seconds it was down in this frame.
    const float raise = k.heldShare(k.raiseLift), lower = k.heldShare(k.lowerLift);
    if (raise > 0 && liftAllowed && mayRise) {
        liftStep(raise * clock().deltaTime);
        bodyGoesUp = true;
        checkLiftLimits();
    }
    if (lower > 0 && liftAllowed && maySink) {
        liftStep(lower * clock().deltaTime);
        bodyGoesUp = false;
        checkLiftLimits();
    }
    SoundEmitter* s = hornSource ? hornSource->getComponent<SoundEmitter>() : nullptr;
    if (!s) return;
    if (k.pressed(k.raiseLift)) {
        s->clip = suspension;
        s->play();
        s->loop = true;
    } else if (k.released(k.raiseLift)) {
        s->stop();
        s->playOneShot(suspensionStop, 1);
    }
    if (k.pressed(k.lowerLift)) {
        s->clip = suspension;
        s->play();
        s->loop = false;
    } else if (k.released(k.lowerLift)) {
        s->stop();
        s->playOneShot(suspensionStop, 1);
    }
}

void TruckDrive::liftStep(float seconds) {
    float step = liftSpeed * seconds;
    float dy = bodyGoesUp ? -step : step;
    for (PhysicsWheel* w : steeredWheels) {
        if (!w) continue;
        w->center.y += dy;
        lastWheelCenter = w->center.y;
    }
    for (PhysicsWheel* w : drivenWheels)
        if (w) w->center.y += dy;
}

void TruckDrive::checkLiftLimits() {
    lastWheelCenter = clamp(lastWheelCenter, wheelCenterMin, wheelCenterMax);
    mayRise = lastWheelCenter != wheelCenterMin;
    maySink = lastWheelCenter != wheelCenterMax;
}

}  // namespace cy
