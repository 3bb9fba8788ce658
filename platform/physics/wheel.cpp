// Raycast wheels. Before each Bullet step, per vehicle:
//   1. suspension: each wheel feels the ground under its tyre (a few rays across
//      the tread, the vehicle itself excluded); spring and damper (past the
//      travel, bump stop and tyre) give the load from the body's motion at the
//      start of the step, the same for every wheel; anti-roll bars share it
//      across each axle; the road pushes back along its normal. The loads go on
//      a copy of the body's velocities, together with gravity for the step;
//   2. friction: motor torque spins the wheels; then a few sequential-impulse
//      passes (forwards and backwards) solve brake (wheel against its axle),
//      rolling (wheel against the road) and side grip on the copy, each impulse
//      capped by the slip curve times the load and the two together by the
//      friction circle; a standing tyre is pulled back to where it stuck;
//   3. the summed impulses go to Bullet as forces where the tyres meet the road,
//      so braking pitches the body, cornering rolls it and the load moves
//      between the wheels, and the step ends where the solve did;
//   4. spin: the drawn spin angle of every wheel.
// Slow contacts grip with the curve's peak (static friction); a dynamic body under
// a wheel gets the reaction, as much as it can take. The containers are kept
// between steps.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal.h"

namespace cy {

namespace {

constexpr float kRollingResistance = 0.015f;  // of the load, at the tread
constexpr int kFrictionPasses = 8;
// Where across the tread the rays go, as a share of the radius: a kerb lifts the
// tyre from its leading edge on, not all at once when it reaches the axle.
constexpr float kTread[] = {0, -0.35f, 0.35f, -0.7f, 0.7f};
constexpr float kBumpStiffness = 10;  // bump stop and tyre, as many times the spring
constexpr float kBumpDamping = 2;     // and the damper
constexpr float kGravity = 9.81f;          // m/s², for the push a light body under a wheel can take
constexpr float kGroundPushSpeed = 0.5f;   // m/s a wheel may change it by in one step
// A standing tyre sticks where it stands: what other forces (a joint, a load, a
// contact) nudge it by within a step is taken back over the next few steps.
constexpr float kStickCorrection = 0.1f;   // of the distance taken back per step
constexpr float kStickBelow = 0.25f;       // m/s at the tread under which a tyre sticks
constexpr float kStickSlipsAt = 0.05f;     // m from where it stuck: it slides on
constexpr float kClimbSpeed = 0.3f;         // m/s the ground under a tyre may rise by, standing
constexpr float kClimbPerSpeed = 0.1f;      // and per m/s it rolls at

float slipCurve(float s, float es, float ev, float as, float av) {
    s = std::fabs(s);
    if (es <= 0) return ev;
    if (s < es) return ev * s / es;
    if (s < as && as > es) return ev + (av - ev) * (s - es) / (as - es);
    return av;
}

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

float effectiveMass(btRigidBody* rb, const btVector3& r, const btVector3& d) {
    btVector3 rxd = r.cross(d);
    float k = float(rb->getInvMass() + rxd.dot(rb->getInvInertiaTensorWorld() * rxd));
    return k > 1e-12f ? 1.0f / k : 0.0f;
}

float brakeOf(const PhysicsWheel& w) { return std::isfinite(w.brakeTorque) ? std::max(0.0f, w.brakeTorque) : 0.0f; }
float radiusOf(const PhysicsWheel& w) { return std::max(0.01f, w.radius); }

// The vehicle's velocities as the wheels change them within one step.
struct Motion {
    btRigidBody* rb = nullptr;
    btVector3 com, v, av;
    btMatrix3x3 invI;
    float invMass = 0;
    float dt = 0;
    void impulse(const btVector3& J, const btVector3& r) {
        v += J * invMass;
        av += invI * r.cross(J);
    }
    btVector3 at(const btVector3& r) const { return v + av.cross(r); }
};

struct Contact {
    PhysicsWheel* w = nullptr;
    btVector3 point, rel, tread, up, fwd, side;  // rel, tread: from the centre of mass
    Vec3 local;                                   // wheel top in the body's space
    float raw = 0, speed = 0;                     // compression, closing speed
    float omega = 0;                              // rad/s the wheel came into the step with
    float holdL = 0, holdS = 0;                   // m/s back towards where a standing tyre stuck
    float load = 0;
    float capL = 0, capS = 0;      // impulse caps
    float gripS = 0;               // side grip in hand, for the friction circle
    float mL = 0, mS = 0;          // effective masses
    float inertia = 1;
    // What every friction pass reads: the brake's and rolling resistance's
    // impulse cap, the inverse effective mass along the tyre, and that plus
    // the wheel's spin through the tread.
    float radius = 1, brakeCap = 0, invML = 0, rollK = 0;
    float jl = 0, js = 0, jb = 0;  // accumulated impulses
    float spin = 0;                // rad/s before the last pair of passes
    btVector3 groundVel{0, 0, 0};
    btRigidBody* ground = nullptr;
};

constexpr int kRays = sizeof kTread / sizeof kTread[0];

// A wheel's pose this step and its rays across the tread.
struct Aim {
    Vec3 top, up, fwd;
    Quat rot;
    Ray rays[kRays];
    RaycastHit hits[kRays];
};

struct Entry {
    Actor* actor;
    std::size_t order;  // in the world's list
    PhysicsWheel* wheel;
};

}  // namespace

struct WheelSolver::Parts {
    // Where a wheel's rays go: across its tread, down its travel and the tyre below the axle there.
    static void aim(const PhysicsWheel& w, Aim& a) {
        Node& n = w.node();
        a.rot = n.rotation();
        a.up = a.rot * Vec3::up();
        a.fwd = a.rot * Vec3::forward();
        if (w.steerAngle != 0) a.fwd = Quat::angleAxis(w.steerAngle, a.up) * a.fwd;
        a.top = n.transformPoint(w.center);
        float radius = radiusOf(w), travel = std::max(0.0f, w.suspensionDistance);
        for (int i = 0; i < kRays; ++i) {
            float d = kTread[i] * radius;
            float depth = std::sqrt(std::max(0.0f, radius * radius - d * d));  // tyre below the axle there
            a.rays[i] = {a.top + a.fwd * d, travel + depth};
        }
    }

    // The ground under the tyre: of the rays across the tread, the one the tyre
    // presses into most. `raw` is the compression from full extension.
    static bool feelGround(const Aim& a, int found, RaycastHit& hit, float& raw) {
        if (found == 0) return false;
        bool grounded = false;
        for (int i = 0; i < kRays; ++i) {
            if (!a.hits[i].collider) continue;
            float r = a.rays[i].length - a.hits[i].distance;
            if (!grounded || r > raw) {
                hit = a.hits[i];
                raw = r;
                grounded = true;
            }
        }
        return grounded;
    }

    // Motor, axle losses and, in the air, the brake.
    static float spinUp(PhysicsWheel& w, float inertia, float dt) {
        float omega = w.omega_;
        float motor = std::isfinite(w.motorTorque) ? w.motorTorque : 0.0f;
        omega += motor / inertia * dt;
        omega -= omega * std::min(1.0f, std::max(0.0f, w.wheelDampingRate) * dt / inertia);
        return omega;
    }

    // Step 1a for one wheel: spin-up, the ground under it and how far the spring
    // is pressed; false when it is off the ground. `base` is the body's motion
    // before any wheel pushed it this step, so every wheel reads the same one.
    static bool sense(PhysicsWorld& world, const Motion& base, const PhysicsBody* body, PhysicsWheel& w, const Aim& a,
                      int found, float dt, Contact& c) {
        float radius = radiusOf(w);
        bool wasGrounded = w.grounded_;
        c.inertia = std::max(1e-4f, 0.5f * std::max(0.01f, w.wheelMass) * radius * radius);
        c.omega = w.omega_;
        w.omega_ = spinUp(w, c.inertia, dt);
        const Vec3 up = a.up, fwd = a.fwd, top = a.top;
        const Quat q = a.rot;
        RaycastHit hit;
        w.grounded_ = top.isFinite() && feelGround(a, found, hit, c.raw);
        if (!w.grounded_) {
            float stop = brakeOf(w) * dt / c.inertia, omega = w.omega_;
            omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
            w.omega_ = clamp(omega, -2000, 2000);
            w.compression_ = 0;
            w.sensed_ = 0;
            w.hit_ = {};
            return false;
        }
        c.w = &w;
        c.local = body->object().node().inverseTransformPoint(top);
        // The road pushes back along its normal: a body pitched on its springs
        // is held up, not pushed along (the links take the rest). A steep
        // face (a kerb's edge) pushes along the wheel's own up.
        btVector3 normal = toBt(hit.normal);
        c.up = normal.dot(toBt(up)) > 0.7f ? normal.normalized() : toBt(up);
        c.point = toBt(hit.point) + toBt(up) * w.forceAppPointDistance;
        c.rel = c.point - base.com;
        c.tread = toBt(hit.point) - base.com;
        if (hit.body && hit.body != body)
            if (Actor* ga = world.impl().actorOf(hit.body); ga && ga->rigid) {
                c.groundVel = ga->rigid->getVelocityInLocalPoint(c.point - ga->rigid->getCenterOfMassPosition());
                if (ga->dynamic) c.ground = ga->rigid;
            }
        // The damper reads the body's own motion at the contact along the
        // suspension: smoother than differencing the ray, and it already holds
        // this step's gravity. (Along a steep face's normal it would read the
        // speed the machine drives into the face as the spring closing.)
        btVector3 axis = toBt(up), tread = base.at(c.tread) - c.groundVel;
        c.speed = -float(tread.dot(axis));
        if (wasGrounded) c.raw = climbed(w, c.raw, c.speed, float((tread - axis * tread.dot(axis)).length()), dt);
        w.sensed_ = c.raw;
        w.compression_ = clamp(c.raw, 0, std::max(0.0f, w.suspensionDistance));
        c.load = springLoad(w, c, effectiveMass(base.rb, c.rel, c.up), dt);
        tyreAxes(c, toBt(hit.normal), toBt(fwd), toBt(q * Vec3::forward()));
        w.hit_ = {};
        w.hit_.point = hit.point;
        w.hit_.normal = hit.normal;
        w.hit_.collider = hit.collider;
        return true;
    }

    // A tyre climbs what it rolls onto (a kerb, a lump of dirt): the ground it
    // feels rises no faster than the wheel closes on it plus a climb at its own
    // speed, so a ray that jumps onto the top of an obstacle lifts the body over
    // a few steps, as a tyre riding up its face does, not by the whole step at
    // once against the bump stop.
    static float climbed(const PhysicsWheel& w, float raw, float closing, float rolling, float dt) {
        float most = w.sensed_ + (std::max(0.0f, closing) + kClimbSpeed + kClimbPerSpeed * rolling) * dt;
        return std::isfinite(most) ? std::min(raw, most) : raw;
    }

    // Spring and damper, solved for the speed they leave (implicitly): a stiff
    // damper on a light corner calms instead of ringing. Past the travel the
    // bump stop and the tyre take over, many times stiffer: a kerb met at speed
    // kicks the body as hard as a tyre would, not as a rigid step.
    static float springLoad(const PhysicsWheel& w, const Contact& c, float mass, float dt) {
        float travel = std::max(0.0f, w.suspensionDistance), over = std::max(0.0f, c.raw - travel);
        float k = w.spring, damp = w.damper;
        float force = k * (c.raw - w.targetPosition * travel) + damp * c.speed;
        float soften = damp * dt;
        if (over > 0) {
            float kb = kBumpStiffness * k, cb = kBumpDamping * damp;
            force += kb * over + cb * c.speed;
            soften += cb * dt + kb * dt * dt;
        }
        return mass > 0 ? force / (1 + soften / mass) : force;
    }

    // Tyre axes on the road plane, the forward one turned by the steer angle.
    static void tyreAxes(Contact& c, const btVector3& nrm, btVector3 f, const btVector3& straight) {
        f = f - nrm * f.dot(nrm);
        if (f.length2() < 1e-8f) f = straight;
        c.fwd = f.normalized();
        c.side = nrm.cross(c.fwd).normalized();
    }

    // Anti-roll bars: the two wheels of an axle (same place along the machine,
    // either side of it) share the difference of their compressions, which
    // stiffens roll without stiffening the ride.
    static void antiRoll(std::vector<Contact>& contacts) {
        for (std::size_t i = 0; i < contacts.size(); ++i)
            for (std::size_t j = i + 1; j < contacts.size(); ++j) {
                Contact &a = contacts[i], &b = contacts[j];
                if (std::fabs(a.local.z - b.local.z) > 0.1f || a.local.x * b.local.x >= 0) continue;
                float k = 0.5f * (std::max(0.0f, a.w->antiRoll) + std::max(0.0f, b.w->antiRoll));
                float f = k * (a.raw - b.raw);
                if (!std::isfinite(f)) continue;
                a.load += f;
                b.load -= f;
            }
    }

    // Step 1b: the spring and damper's load onto the body.
    static void carry(Motion& m, Contact& c) {
        c.load = std::isfinite(c.load) ? std::max(0.0f, c.load) : 0.0f;
        // Grip acts where the tyre meets the road, so braking pitches the body,
        // cornering rolls it and the load moves between the wheels.
        c.mL = effectiveMass(m.rb, c.rel, c.fwd);
        c.mS = effectiveMass(m.rb, c.rel, c.side);
        m.impulse(c.up * (c.load * m.dt), c.rel);
    }

    // The slip curves at this step's slip (from the motion before any wheel
    // pushed), as impulse caps for the friction solve.
    static void grip(const Motion& base, Contact& c, float force, float dt) {
        PhysicsWheel& w = *c.w;
        float radius = radiusOf(w);
        btVector3 vp = base.at(c.rel) - c.groundVel;
        float vl = float(vp.dot(c.fwd)), vs = float(vp.dot(c.side));
        float ref = std::max(std::fabs(vl), 1.0f);
        // Along the tyre, slip from the spin the last solve left (not this
        // step's free spin-up, which on a light wheel reads as past the peak):
        // up to the peak the tyre grips as hard as it needs, past it it slides.
        float slipL = (c.omega * radius - vl) / ref;
        float curveL = std::fabs(slipL) <= w.forwardExtremumSlip
                           ? w.forwardExtremumValue
                           : slipCurve(slipL, w.forwardExtremumSlip, w.forwardExtremumValue, w.forwardAsymptoteSlip,
                                       w.forwardAsymptoteValue);
        float slipS = std::atan2(std::fabs(vs), ref);
        float planar = std::sqrt(vl * vl + vs * vs);
        float stick = clamp01(1 - planar / 1.0f);  // slow contacts grip at the peak
        float muL = lerp(curveL, w.forwardExtremumValue, stick) * std::max(0.0f, w.forwardStiffness);
        float muS = lerp(slipCurve(slipS, w.sidewaysExtremumSlip, w.sidewaysExtremumValue, w.sidewaysAsymptoteSlip,
                                   w.sidewaysAsymptoteValue),
                         w.sidewaysExtremumValue, stick) *
                    std::max(0.0f, w.sidewaysStiffness);
        c.capL = muL * force * dt;
        c.capS = muS * force * dt;
        // The side's share of the friction circle is weighed against the grip it
        // has in hand, not against what its slip angle asks of it now: below the
        // peak's slip the tyre can still give the peak. (Against the cap of a
        // near-zero slip angle, any side impulse at all read as a tyre at its
        // limit and cut the drive and the brake by up to a half.)
        c.gripS = slipS <= w.sidewaysExtremumSlip
                      ? std::max(c.capS, w.sidewaysExtremumValue * std::max(0.0f, w.sidewaysStiffness) * force * dt)
                      : c.capS;
        holdWhereStuck(c, planar, dt);
        w.hit_.forwardDir = fromBt(c.fwd);
        w.hit_.sidewaysDir = fromBt(c.side);
        w.hit_.force = force;
        w.hit_.forwardSlip = slipL;
        w.hit_.sidewaysSlip = std::copysign(slipS, vs);
        c.radius = radius;
        c.brakeCap = (brakeOf(w) + kRollingResistance * c.load * radius) * dt;
        c.invML = c.mL > 0 ? 1 / c.mL : 0;
        c.rollK = c.invML + radius * radius / c.inertia;
    }

    // Where a slow tyre on still ground stuck, and how fast to bring it back
    // there: along the tyre only while braked (a free wheel may roll away).
    static void holdWhereStuck(Contact& c, float planar, float dt) {
        PhysicsWheel& w = *c.w;
        Vec3 at = fromBt(c.point);
        bool still = !c.ground && c.groundVel.length2() < 1e-6f && planar < kStickBelow;
        if (!still || !w.stuck_ || distance(at, w.stuckAt_) > kStickSlipsAt) {
            w.stuck_ = still;
            w.stuckAt_ = at;
            return;
        }
        btVector3 off = toBt(at - w.stuckAt_);
        c.holdS = -kStickCorrection * float(off.dot(c.side)) / dt;
        c.holdL = brakeOf(w) > 0 ? -kStickCorrection * float(off.dot(c.fwd)) / dt : 0;
    }

    // The brake slows the axle first (a motor still pushing included), never reversing it.
    static void holdAxle(Contact& c, float brakeCap) {
        if (brakeCap <= 0) return;
        PhysicsWheel& w = *c.w;
        float nb = clamp(c.jb - w.omega_ * c.inertia, -brakeCap, brakeCap);
        w.omega_ += (nb - c.jb) / c.inertia;
        c.jb = nb;
    }

    // One pass of step 2 on one contact.
    static void gripPass(Motion& m, Contact& c, float dt) {
        PhysicsWheel& w = *c.w;
        const float radius = c.radius;
        // Brake and rolling resistance hold the axle, up to their torque;
        // the road pulls the tread to its own speed, up to the grip.
        const float brakeCap = c.brakeCap;
        holdAxle(c, brakeCap);
        btVector3 vp = m.at(c.rel) - c.groundVel;
        float u = float(vp.dot(c.fwd)) - c.holdL;
        const float invM = c.invML;
        float dl = 0, db = 0;
        bool held = false;
        if (brakeCap > 0 && invM > 0) {
            // Wheel held still by the brake, the road pulling on it up to the grip.
            float tl = clamp(c.jl - u / invM, -c.capL, c.capL) - c.jl;
            float tb = (tl * radius - w.omega_ * c.inertia);
            if (std::fabs(c.jb + tb) <= brakeCap) {
                dl = tl;
                db = tb;
                held = true;
            } else {
                // The brake slips at its torque: that much still reaches the road.
                db = clamp(c.jb + tb, -brakeCap, brakeCap) - c.jb;
            }
        }
        if (!held) {
            // Rolling, with the slipping brake's impulse on the wheel in the same
            // solve: passed on through the wheel's small inertia in one go.
            float k = c.rollK;
            float slip = w.omega_ * radius - u + db * radius / c.inertia;
            dl = k > 0 ? slip / k : 0;
        }
        float nl = clamp(c.jl + dl, -c.capL, c.capL);
        c.jb += db;
        w.omega_ += db / c.inertia;
        // Side grip.
        float vsd = float(vp.dot(c.side)) - c.holdS;
        float ns = clamp(c.js - vsd * c.mS, -c.capS, c.capS);
        // Friction circle (an ellipse when the curves differ).
        if (c.capL > 0 && c.gripS > 0) {
            float e = std::sqrt((nl / c.capL) * (nl / c.capL) + (ns / c.gripS) * (ns / c.gripS));
            if (e > 1) {
                nl /= e;
                ns /= e;
            }
        }
        dl = nl - c.jl;
        float ds = ns - c.js;
        c.jl = nl;
        c.js = ns;
        w.omega_ -= dl * radius / c.inertia;
        holdAxle(c, brakeCap);
        m.impulse(c.fwd * dl + c.side * ds, c.rel);
    }

    // The reaction on a dynamic body under the wheel (a trailer bed, a pallet, a
    // lump of dirt). A light one cannot take a heavy wheel's whole load in one
    // step (it would be shot into the ground and out again): it is pressed down
    // as hard as changes its speed by a little each step, the ground under it
    // taking the rest.
    static void pushGround(btRigidBody& ground, btVector3 F, const btVector3& at, float dt) {
        float mass = ground.getInvMass() > 0 ? float(1 / ground.getInvMass()) : 0;
        float most = mass * (kGravity + kGroundPushSpeed / dt);
        float f = float(F.length());
        if (f > most) F *= most / f;
        ground.activate(true);
        ground.applyForce(F, at - ground.getCenterOfMassPosition());
    }

    // Step 3.
    static void applyForces(btRigidBody* rb, std::vector<Contact>& contacts, float dt) {
        for (Contact& c : contacts) {
            c.w->omega_ = clamp(c.w->omega_, -2000, 2000);
            btVector3 Fs = c.up * c.load, Fg = (c.fwd * c.jl + c.side * c.js) / dt;
            if (!finite(Fs) || !finite(Fg)) continue;
            rb->applyForce(Fs + Fg, c.rel);
            if (c.ground) pushGround(*c.ground, -(Fs + Fg), c.point, dt);
        }
    }

    // How much the motion at the tyres changed since `before`, as the impulse
    // that would take it back: the body's speed at each tread along the tyre and
    // across it, and the wheel's spin. Impulses that only pull wheels against each other
    // (a braked axle and a free one on a standing machine) move nothing.
    static float motionChange(const Motion& before, const Motion& after, const std::vector<Contact>& contacts) {
        float change = 0;
        for (const Contact& c : contacts) {
            btVector3 dv = after.at(c.rel) - before.at(c.rel);
            change += std::fabs(float(dv.dot(c.fwd))) * c.mL + std::fabs(float(dv.dot(c.side))) * c.mS;
            change += std::fabs(c.w->omega_ - c.spin) * c.inertia / c.radius;
        }
        return change;
    }

    // Step 2. Forwards then backwards, so no wheel of a pair is always solved
    // first (that bias would pull a machine to one side). A pair of passes that
    // changed the motion at the tyres by under a thousandth of the load ends it.
    static void solveFriction(Motion& m, std::vector<Contact>& contacts, float dt) {
        float settled = 0;
        for (const Contact& c : contacts) settled += c.load;
        settled = std::max(settled * 1e-3f, 0.1f) * dt;
        Motion before = m;
        for (Contact& c : contacts) c.spin = c.w->omega_;
        for (int pass = 0; pass < kFrictionPasses; ++pass) {
            const bool backward = pass % 2;
            for (std::size_t k = 0; k < contacts.size(); ++k)
                gripPass(m, contacts[backward ? contacts.size() - 1 - k : k], dt);
            if (!backward) continue;
            if (motionChange(before, m, contacts) < settled) break;
            before = m;
            for (Contact& c : contacts) c.spin = c.w->omega_;
        }
    }

    // One vehicle: steps 1 to 3.
    static void stepVehicle(PhysicsWorld& world, Actor& actor, PhysicsWheel* const* list, std::size_t count, float dt,
                     std::vector<Contact>& contacts, std::vector<Aim>& aims, std::vector<RayFan>& fans) {
        btRigidBody* rb = actor.rigid;
        bool driven = false;
        for (std::size_t i = 0; i < count; ++i) driven |= list[i]->motorTorque != 0 && std::isfinite(list[i]->motorTorque);
        if (driven) rb->activate(true);
        if (!rb->isActive()) return;  // asleep: keep the last contact and spin

        Motion m;
        m.rb = rb;
        m.com = rb->getCenterOfMassPosition();
        m.v = rb->getLinearVelocity();
        m.av = rb->getAngularVelocity();
        if (actor.body->useGravity) m.v += toBt(world.gravity()) * dt;
        m.invI = rb->getInvInertiaTensorWorld();
        m.invMass = float(rb->getInvMass());
        m.dt = dt;

        // Every wheel's rays in one cast: the broadphase is asked once per vehicle.
        aims.resize(count);
        fans.clear();
        for (std::size_t i = 0; i < count; ++i) {
            aim(*list[i], aims[i]);
            fans.push_back({-aims[i].up, aims[i].rays, kRays, aims[i].hits});
        }
        castFans(world, fans.data(), int(fans.size()), actor.body);
        contacts.clear();
        for (std::size_t i = 0; i < count; ++i) {
            Contact c;
            if (sense(world, m, actor.body, *list[i], aims[i], fans[i].found, dt, c)) contacts.push_back(c);
        }
        antiRoll(contacts);
        const Motion base = m;
        for (Contact& c : contacts) carry(m, c);
        for (Contact& c : contacts) grip(base, c, c.load, dt);
        solveFriction(m, contacts, dt);
        applyForces(rb, contacts, dt);
    }

    // Step 4, on every wheel (asleep ones keep their angle).
    static void drawSpin(std::vector<PhysicsWheel*>& wheels, float dt) {
        for (PhysicsWheel* w : wheels) {
            float deg = w->omega_ * kRad2Deg * dt;
            if (deg == 0) continue;  // still: the angle stays (it is kept in [0, 360))
            if (std::isfinite(deg)) w->spin_ = repeat(w->spin_ + deg, 360);
            if (!(w->spin_ >= 0 && w->spin_ < 360)) w->spin_ = 0;
        }
    }
};

// The wheels by the body they ride on, each group in the wheels' own order and
// the groups in the bodies' creation order; worked out again only when a body or
// a wheel comes or goes or the hierarchy changes.
void WheelSolver::group(PhysicsWorld::Impl& impl, std::vector<PhysicsWheel*>& wheels) {
    static std::vector<Entry> byBody;  // one physics world groups at a time
    byBody.clear();
    impl.bodilessWheels.clear();
    for (std::size_t k = 0; k < wheels.size(); ++k) {
        PhysicsWheel* w = wheels[k];
        if (!w->isActiveAndEnabled()) continue;
        Actor* a = impl.actorOf(w->attachedBody());
        if (!a || !a->rigid || !a->dynamic) impl.bodilessWheels.push_back(w);
        else byBody.push_back({a, k, w});
    }
    std::sort(byBody.begin(), byBody.end(), [](const Entry& a, const Entry& b) {
        return a.actor != b.actor ? a.actor->serial < b.actor->serial : a.order < b.order;
    });
    impl.groupedWheels.clear();
    impl.wheelGroups.clear();
    for (const Entry& e : byBody) {
        if (impl.wheelGroups.empty() || impl.wheelGroups.back().actor != e.actor)
            impl.wheelGroups.push_back({e.actor, impl.groupedWheels.size(), 0});
        impl.groupedWheels.push_back(e.wheel);
        ++impl.wheelGroups.back().count;
    }
    impl.groupsBodies = impl.bodiesVersion;
    impl.groupsWheels = impl.wheelsVersion;
    impl.groupsHierarchy = impl.engine->hierarchyVersion();
}

void WheelSolver::step(PhysicsWorld& world, std::vector<PhysicsWheel*>& wheels, float dt) {
    auto& impl = world.impl();
    if (impl.groupsBodies != impl.bodiesVersion || impl.groupsWheels != impl.wheelsVersion ||
        impl.groupsHierarchy != impl.engine->hierarchyVersion())
        group(impl, wheels);
    // One physics world steps at a time.
    static std::vector<Contact> contacts;
    static std::vector<Aim> aims;
    static std::vector<RayFan> fans;
    for (PhysicsWheel* w : impl.bodilessWheels) w->grounded_ = false;
    for (const auto& g : impl.wheelGroups)
        Parts::stepVehicle(world, *g.actor, impl.groupedWheels.data() + g.first, g.count, dt, contacts, aims, fans);
    Parts::drawSpin(wheels, dt);
}

}  // namespace cy
