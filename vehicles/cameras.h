// Vehicle cameras: the orbit cameras of the truck-crane and backhoe levels
// (one implementation, three targets and rules), the follow camera and its
// distance setter, and a trigger volume that shows a camera while the player
// is inside.
#pragma once

#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class KeyController;

// Orbits its own node around a target: a drag (mouse or finger) turns it, the
// scroll wheel zooms one unit per frame, two fingers pinch to zoom, a freeze
// key stops the turning.
class OrbitCamera : public Component {
public:
    static constexpr float kXSpeed = 250, kYSpeed = 120;  // look sensitivity
    static constexpr float kYMin = -30, kYMax = 85;       // degrees
    static constexpr float kPinchNearest = 2;             // m, the closest a pinch zooms

    float distance = 6;  // orbit radius, world units; no bounds
    float x = 0;         // yaw, degrees, unbounded
    float y = 0;         // pitch, degrees, within [minPitch, maxPitch]
    float xSpeed = kXSpeed, ySpeed = kYSpeed;
    float minPitch = kYMin, maxPitch = kYMax;

    void lateUpdate() override;
    static float clampAngle(float angle, float min, float max);
    Vec3 inTheOpen(Vec3 pivot, Vec3 wanted) const;  // where the camera can be on the way to `wanted`

protected:
    struct Rules {
        bool zoom;  // the scroll wheel and a pinch change the distance
    };
    explicit OrbitCamera(Rules r) : rules_(r) {}
    virtual Node* orbitTarget() const = 0;
    virtual int freezeKey() const = 0;  // 0: none

    template <class T, class B> static void describeOrbit(B& t) {
        t.field("x", &T::x, {.unit = "degrees"})
            .field("y", &T::y, {.unit = "degrees"})
            .field("xSpeed", &T::xSpeed)
            .field("ySpeed", &T::ySpeed)
            .field("yMinLi", &T::minPitch, {.unit = "degrees"})
            .field("yMaxLi", &T::maxPitch, {.unit = "degrees"});
    }

private:
    Rules rules_;
};

// The main camera of the truck-crane levels: the truck or the crane.
class TruckCraneCamera : public OrbitCamera {
public:
    KeyController* keys = nullptr;  // cameraOnMouse
    Node* truckTarget = nullptr;
    Node* craneTarget = nullptr;
    bool followsTruck = false;  // true: the truck, false: the crane

    TruckCraneCamera() : OrbitCamera({true}) {}

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &TruckCraneCamera::keys)
            .field("truckCam", &TruckCraneCamera::truckTarget)
            .field("craneCam", &TruckCraneCamera::craneTarget)
            .field("distance", &TruckCraneCamera::distance, {.unit = "m"});
        describeOrbit<TruckCraneCamera>(t);
        t.field("cameraCraneTruck", &TruckCraneCamera::followsTruck);
    }

protected:
    Node* orbitTarget() const override { return followsTruck ? truckTarget : craneTarget; }
    int freezeKey() const override;
};

// The cabin camera: around the cabin, no zoom.
class CabinCamera : public OrbitCamera {
public:
    KeyController* keys = nullptr;
    Node* cabin = nullptr;

    CabinCamera() : OrbitCamera({false}) {}

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &CabinCamera::keys).field("cabina", &CabinCamera::cabin);
        describeOrbit<CabinCamera>(t);
        t.field("distance", &CabinCamera::distance, {.unit = "m"});
    }

protected:
    Node* orbitTarget() const override { return cabin; }
    int freezeKey() const override;
};

// The backhoe loader's camera: frozen while right Shift is held.
class BackhoeCamera : public OrbitCamera {
public:
    Node* machine = nullptr;

    BackhoeCamera() : OrbitCamera({true}) {}

    template <class B> static void describe(B& t) {
        t.field("target_Car", &BackhoeCamera::machine).field("distance", &BackhoeCamera::distance, {.unit = "m"});
        describeOrbit<BackhoeCamera>(t);
    }

protected:
    Node* orbitTarget() const override { return machine; }
    int freezeKey() const override;
};

// Follows a vehicle from behind and above, easing into place: the yaw and the
// height trail the vehicle's, the view leads slightly into turns, and the
// camera never drops below the height floor. Looking back, it sits ahead of
// the vehicle and looks over it at what lies behind (reversing into a bay).
class ChaseCamera : public Component {
public:
    Node* target = nullptr;
    float distance = 12;                // m behind the target
    float height = 3.2f;                // m above the target
    float lookAtHeight = 1.2f;          // m above the target's origin
    float rotationDamping = 3;          // 1/s, how fast the yaw catches up
    float heightDamping = 2;            // 1/s
    float distanceDamping = 4;          // 1/s, eases distance changes from the slider
    float minHeightAboveTarget = 0.5f;  // m
    KeyCode lookBackKey;                // toggles the look-back view; 0: none
    bool lookingBack = false;

    void start() override;
    void lateUpdate() override;
    // Puts the camera in place at once (level start, target change).
    void snap();
    void toggleLookBack();  // toggles the look-back view

    template <class B> static void describe(B& t) {
        t.field("target", &ChaseCamera::target)
            .field("distance", &ChaseCamera::distance, {.unit = "m", .min = 0, .max = 500})
            .field("height", &ChaseCamera::height, {.unit = "m", .min = -100, .max = 500})
            .field("lookAtHeight", &ChaseCamera::lookAtHeight, {.unit = "m"})
            .field("rotationDamping", &ChaseCamera::rotationDamping, {.unit = "1/s", .min = 0, .max = 100})
            .field("heightDamping", &ChaseCamera::heightDamping, {.unit = "1/s", .min = 0, .max = 100})
            .field("distanceDamping", &ChaseCamera::distanceDamping, {.unit = "1/s", .min = 0, .max = 100})
            .field("minHeightAboveTarget", &ChaseCamera::minHeightAboveTarget, {.unit = "m"})
            .field("lookBackKey", &ChaseCamera::lookBackKey)
            .field("lookingBack", &ChaseCamera::lookingBack);
        t.op("Snap", &ChaseCamera::snap).op("LookBack", &ChaseCamera::toggleLookBack);
    }

private:
    void place(float dt, bool snap);
    bool placed_ = false;
    float yaw_ = 0, camHeight_ = 0, camDistance_ = 0;
};

// A camera fixed on its vehicle (the tractor's) that a key turns round to
// look back over the vehicle: mirrored ahead of it and facing backwards.
class LookBackView : public Component {
public:
    KeyCode key;
    bool lookingBack = false;

    void update() override;
    void toggle();

    template <class B> static void describe(B& t) {
        t.field("key", &LookBackView::key).field("lookingBack", &LookBackView::lookingBack);
        t.op("Toggle", &LookBackView::toggle);
    }
};

// Copies the chosen follow distance (and height) into two chase cameras every frame.
// What the player picks on the sliders is kept for every later level and run.
class ChaseDistance : public Component {
public:
    static constexpr const char* kDistanceKey = "CameraDistance";  // float, m
    static constexpr const char* kHeightKey = "CameraHeight";      // float, m

    ChaseCamera* camera = nullptr;
    ChaseCamera* secondCamera = nullptr;
    float followDistance = 12;  // follow distance, m
    float followHeight = 3.2f;  // follow height, m
    UiSlider* distanceSlider = nullptr;  // show the kept choice
    UiSlider* heightSlider = nullptr;

    void start() override;
    void update() override;
    void setDistance(float metres);
    void setHeight(float metres);

    template <class B> static void describe(B& t) {
        // The start values are set per scene to the cameras' tuned ones, so nothing moves
        // until the player picks another distance.
        t.field("kamera", &ChaseDistance::camera)
            .field("kamera1", &ChaseDistance::secondCamera)
            .field("deger", &ChaseDistance::followDistance, {.unit = "m", .min = 0, .max = 500})
            .field("degers", &ChaseDistance::followHeight, {.unit = "m", .min = -100, .max = 500})
            .field("distanceSlider", &ChaseDistance::distanceSlider)
            .field("heightSlider", &ChaseDistance::heightSlider);
        t.op("setvolume", &ChaseDistance::setDistance).op("setyuksek", &ChaseDistance::setHeight);
    }
};

// Shows a camera while a "Player" body stays in this trigger volume.
class CameraZone : public Component {
public:
    SceneObject* camera = nullptr;

    void onTriggerStay(const TriggerInfo& info) override;
    void onTriggerExit(const TriggerInfo& info) override;

    template <class B> static void describe(B& t) { t.field("kamera", &CameraZone::camera); }
};

void registerCameraTypes();

}  // namespace cy
