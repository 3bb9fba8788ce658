#include "vehicles/cameras.h"

#include <algorithm>
#include <cmath>

#include "controls/key_controller.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs_store.h"

namespace cy {

namespace {
constexpr float kLookScale = 0.02f;  // pointer axis units to degrees, before the camera's speed
}  // namespace

// ---- orbit cameras ----------------------------------------------------------------

float OrbitCamera::clampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return clamp(angle, min, max);
}

// The ground, walls and buildings (not loose pieces or machines) between the target and
// the camera keep the camera out of them, so it never looks from inside them.
Vec3 OrbitCamera::inTheOpen(Vec3 pivot, Vec3 wanted) const {
    constexpr float kPivotLift = 1.0f;  // m: the pivot sits at the machine's wheels, near the ground
    constexpr float kMargin = 0.3f;     // m kept clear of what is hit: the near plane stays out of it
    constexpr float kGroundSlope = 0.7f;  // the up component of a surface's normal that makes it ground
    auto* world = engine().system<PhysicsWorld>();
    if (!world) return wanted;
    const Vec3 from = pivot + Vec3{0, kPivotLift, 0};
    const Vec3 line = wanted - from;
    const float length = line.magnitude();
    if (length < 1e-4f) return wanted;
    const Vec3 dir = line / length;
    Vec3 start = from;
    float reach = length + kMargin;
    RaycastHit hit;
    for (int tries = 0; tries < 4 && world->raycast(start, dir, reach, hit); ++tries) {
        if (!hit.body) {
            // Low over the ground it keeps its distance, just above it; a wall brings it in.
            if (hit.normal.y > kGroundSlope) return {wanted.x, std::max(wanted.y, hit.point.y + kMargin), wanted.z};
            return hit.point + hit.normal * kMargin;
        }
        reach -= hit.distance + 0.01f;
        start = hit.point + dir * 0.01f;
    }
    return wanted;
}

void OrbitCamera::lateUpdate() {
    const InputState& in = input();
    if (Node* target = orbitTarget()) {
        x += in.axis("Mouse X") * xSpeed * kLookScale;
        y -= in.axis("Mouse Y") * ySpeed * kLookScale;
        y = clampAngle(y, minPitch, maxPitch);
        Quat r = Quat::euler(y, x, 0);
        const Vec3 wanted = target->position() + r * Vec3{0, 0, -distance};
        const Vec3 at = inTheOpen(target->position(), wanted);
        node().setPositionAndRotation(at, r);
        if (at != wanted) node().lookAt(target->position());
    }
    if (rules_.zoom) {
        float wheel = in.axis("Mouse ScrollWheel");
        if (wheel > 0) distance -= 1;
        else if (wheel < 0) distance += 1;
        // Fingers spread apart bring the view closer; a pinch never flips it through the target.
        if (float pinch = in.pinchScale(); pinch != 1) distance = std::max(kPinchNearest, distance / pinch);
    }
    // The pointer is the window's: it is locked only while a drag turns the view.
    int key = freezeKey();
    if (in.pressed(key)) {
        xSpeed = 0;
        ySpeed = 0;
    } else if (in.released(key)) {
        xSpeed = kXSpeed;
        ySpeed = kYSpeed;
    }
}

int TruckCraneCamera::freezeKey() const { return keys ? int(keys->freePointer) : 0; }
int CabinCamera::freezeKey() const { return keys ? int(keys->freePointer) : 0; }
int BackhoeCamera::freezeKey() const { return key::RightShift; }

// ---- chase camera --------------------------------------------------------------------------

namespace {
// Framerate-independent easing: the share of the gap closed in dt at `rate` per second.
float ease(float rate, float dt) { return rate <= 0 ? 1 : 1 - std::exp(-rate * dt); }
float yawOf(Vec3 forward) { return std::atan2(forward.x, forward.z) * kRad2Deg; }
}  // namespace

void ChaseCamera::start() { snap(); }

void ChaseCamera::snap() { place(0, true); }

void ChaseCamera::lateUpdate() {
    if (input().pressed(lookBackKey)) toggleLookBack();
    place(clock().deltaTime, !placed_);
}

// The view turns round at once, as a mirror would show it, not in a slow swing.
void ChaseCamera::toggleLookBack() {
    lookingBack = !lookingBack;
    snap();
}

void ChaseCamera::place(float dt, bool snap) {
    if (!target) return;
    Vec3 pivot = target->position();
    Vec3 fwd = target->forward();
    // A vehicle pointing straight up or down keeps the last yaw.
    float wantYaw = (std::abs(fwd.x) + std::abs(fwd.z) > 1e-3f) ? yawOf(fwd) + (lookingBack ? 180.0f : 0.0f) : yaw_;
    float wantHeight = pivot.y + height;
    if (snap) {
        yaw_ = wantYaw;
        camHeight_ = wantHeight;
        camDistance_ = distance;
        placed_ = true;
    } else {
        yaw_ = lerpAngle(yaw_, wantYaw, ease(rotationDamping, dt));
        camHeight_ = lerp(camHeight_, wantHeight, ease(heightDamping, dt));
        camDistance_ = lerp(camDistance_, distance, ease(distanceDamping, dt));
    }
    camHeight_ = std::max(camHeight_, pivot.y + minHeightAboveTarget);
    Vec3 behind = Quat::euler(0, yaw_, 0) * Vec3{0, 0, -camDistance_};
    Vec3 pos{pivot.x + behind.x, camHeight_, pivot.z + behind.z};
    Vec3 look = pivot + Vec3{0, lookAtHeight, 0};
    node().setPosition(pos);
    if ((look - pos).sqrMagnitude() > 1e-6f) node().lookAt(look);
}

void LookBackView::update() {
    if (input().pressed(key)) toggle();
}

void LookBackView::toggle() {
    lookingBack = !lookingBack;
    Vec3 p = node().localPosition();
    node().setLocalPosition({-p.x, p.y, -p.z});
    node().setLocalRotation(Quat::euler(0, 180, 0) * node().localRotation());
}

void ChaseDistance::start() {
    PrefsStore& s = prefs();
    if (s.hasKey(kDistanceKey)) followDistance = s.getFloat(kDistanceKey);
    if (s.hasKey(kHeightKey)) followHeight = s.getFloat(kHeightKey);
    if (distanceSlider) distanceSlider->value = followDistance;
    if (heightSlider) heightSlider->value = followHeight;
    // The level opens with the camera where the player keeps it, not easing out to there.
    for (ChaseCamera* c : {camera, secondCamera}) {
        if (!c) continue;
        c->distance = followDistance;
        c->height = followHeight;
        c->snap();
    }
}

void ChaseDistance::setDistance(float metres) {
    followDistance = metres;
    prefs().setFloat(kDistanceKey, metres);
}

void ChaseDistance::setHeight(float metres) {
    followHeight = metres;
    prefs().setFloat(kHeightKey, metres);
}

void ChaseDistance::update() {
    for (ChaseCamera* c : {camera, secondCamera}) {
        if (!c) continue;
        c->distance = followDistance;
        c->height = followHeight;
    }
}

// ---- camera sensor ---------------------------------------------------------------------------

void CameraZone::onTriggerStay(const TriggerInfo& info) {
    if (camera && info.other && info.other->tag == "Player") camera->setActive(true);
}

void CameraZone::onTriggerExit(const TriggerInfo& info) {
    if (camera) camera->setActive(false);
}

void registerCameraTypes() {
    auto& r = TypeRegistry::global();
    r.add<TruckCraneCamera>("CameraOrbitCar");
    r.add<CabinCamera>("CamCabine");
    r.add<BackhoeCamera>("CameraOrbitEx");
    r.add<ChaseCamera>("ChaseCamera");
    r.add<ChaseDistance>("kameraacisi");
    r.add<LookBackView>("LookBackView");
    r.add<CameraZone>("kamerasensor");
}

}  // namespace cy
