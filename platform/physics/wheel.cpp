// Raycast wheels. Before each Bullet step, per vehicle:
//   1. each wheel casts from its centre down the suspension (the vehicle itself excluded);
//   2. spring and damper give the load; the suspension impulse goes on a copy of
//      the body's velocities, together with gravity for the coming step;
//   3. motor torque spins the wheels; then a few sequential-impulse passes solve
//      brake (wheel against its axle), rolling (wheel against the road) and side grip
//      on the copy, each impulse capped by the slip curve times the load and the
//      two together by the friction circle;
//   4. the summed impulses go to Bullet as forces at the contact points, so the
//      step ends where the solve did: no creep at rest, no jitter.
// Slow contacts grip with the curve's peak (static friction); a dynamic body under
// a wheel gets the reaction.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/physics/internal.h"

namespace cy {

namespace {

constexpr float kRollingResistance = 0.015f;  // of the load, at the tread

float slipCurve(float s, float es, float ev, float as, float av) {
    s = std::fabs(s);
    if (es <= 0) return ev;
    if (s < es) return ev * s / es;
    if (s < as && as > es) return ev + (av - ev) * (s - es) / (as - es);
    return av;
}

struct Contact {
    PhysicsWheel* w;
    btVector3 point, rel, relGrip, up, fwd, side;
    float load = 0;
    float capL = 0, capS = 0;   // impulse caps
    float mL = 0, mS = 0;       // effective masses
    float inertia = 1;
    float jl = 0, js = 0, jb = 0;  // accumulated impulses
    btVector3 groundVel{0, 0, 0};
    btRigidBody* ground = nullptr;
    Collider* collider = nullptr;
    btVector3 normal;
};

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

float effectiveMass(btRigidBody* rb, const btVector3& r, const btVector3& d) {
    btVector3 rxd = r.cross(d);
    float k = float(rb->getInvMass() + rxd.dot(rb->getInvInertiaTensorWorld() * rxd));
    return k > 1e-12f ? 1.0f / k : 0.0f;
}

}  // namespace

void WheelSolver::step(PhysicsWorld& world, std::vector<PhysicsWheel*>& wheels, float dt) {
    auto& impl = world.impl();
    // Group the wheels by the body they carry.
    std::map<Actor*, std::vector<PhysicsWheel*>> byBody;
    for (PhysicsWheel* w : wheels) {
        if (!w->isActiveAndEnabled()) continue;
        Actor* a = impl.actorOf(w->attachedBody());
        if (!a || !a->rigid || !a->dynamic) {
            w->grounded_ = false;
            continue;
        }
        byBody[a].push_back(w);
    }
    const btVector3 g = toBt(world.gravity());
    for (auto& [actor, list] : byBody) {
        btRigidBody* rb = actor->rigid;
        PhysicsBody* body = actor->body;
        bool driven = false;
        for (PhysicsWheel* w : list) driven |= w->motorTorque != 0 && std::isfinite(w->motorTorque);
        if (driven) rb->activate(true);
        if (!rb->isActive()) continue;  // asleep: keep the last contact and spin

        btVector3 com = rb->getCenterOfMassPosition();
        btVector3 v = rb->getLinearVelocity();
        btVector3 av = rb->getAngularVelocity();
        if (body->useGravity) v += g * dt;
        const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
        float invMass = float(rb->getInvMass());
        auto applyImpulse = [&](const btVector3& J, const btVector3& r) {
            v += J * invMass;
            av += invI * r.cross(J);
        };

        std::vector<Contact> contacts;
        for (PhysicsWheel* w : list) {
            float radius = std::max(0.01f, w->radius);
            float travel = std::max(0.0f, w->suspensionDistance);
            float inertia = std::max(1e-4f, 0.5f * std::max(0.01f, w->wheelMass) * radius * radius);
            float omega = w->omega_;
            float motor = std::isfinite(w->motorTorque) ? w->motorTorque : 0.0f;
            float brake = std::isfinite(w->brakeTorque) ? std::max(0.0f, w->brakeTorque) : 0.0f;
            // Motor and the axle's own losses.
            omega += motor / inertia * dt;
            omega -= omega * std::min(1.0f, std::max(0.0f, w->wheelDampingRate) * dt / inertia);

            Node& n = w->node();
            Quat q = n.rotation();
            Vec3 up = q * Vec3::up();
            Vec3 top = n.transformPoint(w->center);
            RaycastHit hit;
            bool grounded = top.isFinite() && world.raycast(top, -up, travel + radius, hit, kAllLayers, body, false);
            w->grounded_ = grounded;
            if (!grounded) {
                // In the air: the brake stops the spin, nothing else acts.
                float stop = brake * dt / inertia;
                omega = std::fabs(omega) <= stop ? 0.0f : omega - std::copysign(stop, omega);
                w->omega_ = clamp(omega, -2000, 2000);
                w->compression_ = 0;
                w->hit_ = {};
                continue;
            }
            float raw = travel + radius - hit.distance;  // compression from full extension
            btVector3 groundVel(0, 0, 0);
            if (hit.body && hit.body != body)
                if (Actor* ga = impl.actorOf(hit.body); ga && ga->rigid)
                    groundVel = ga->rigid->getVelocityInLocalPoint(toBt(hit.point) - ga->rigid->getCenterOfMassPosition());
            // The damper reads the body's own motion at the contact: smoother than
            // differencing the ray, and it already holds this step's gravity.
            btVector3 atWheel = v + av.cross(toBt(hit.point) - com) - groundVel;
            float speed = -float(atWheel.dot(toBt(up)));
            w->compression_ = clamp(raw, 0, travel);
            float force = w->spring * (raw - w->targetPosition * travel) + w->damper * speed;
            if (raw > travel) force += 10 * w->spring * (raw - travel);  // bump stop
            force = std::max(0.0f, force);
            if (!std::isfinite(force)) force = 0;

            Contact c;
            c.w = w;
            c.up = toBt(up);
            c.normal = toBt(hit.normal);
            c.point = toBt(hit.point) + c.up * w->forceAppPointDistance;
            c.rel = c.point - com;
            // Tyre axes on the road plane, the forward one turned by the steer angle.
            Vec3 fwd = Quat::angleAxis(w->steerAngle, up) * (q * Vec3::forward());
            btVector3 nrm = c.normal;
            btVector3 f = toBt(fwd);
            f = f - nrm * f.dot(nrm);
            if (f.length2() < 1e-8f) f = toBt(q * Vec3::forward());
            c.fwd = f.normalized();
            c.side = nrm.cross(c.fwd).normalized();
            c.load = force;
            c.inertia = inertia;
            c.collider = hit.collider;
            if (hit.body && hit.body != body) {
                if (Actor* ga = impl.actorOf(hit.body); ga && ga->rigid) {
                    c.groundVel = ga->rigid->getVelocityInLocalPoint(c.point - ga->rigid->getCenterOfMassPosition());
                    if (ga->dynamic) c.ground = ga->rigid;
                }
            }
            // Grip acts at the height of the centre of mass: it steers and drives
            // without pitching or rolling the body (which would feed back as creep).
            c.relGrip = c.rel - c.up * c.rel.dot(c.up);
            c.mL = effectiveMass(rb, c.relGrip, c.fwd);
            c.mS = effectiveMass(rb, c.relGrip, c.side);
            applyImpulse(c.up * (force * dt), c.rel);

            // Slip, from the velocities before this step's grip.
            btVector3 vp = v + av.cross(c.relGrip) - c.groundVel;
            float vl = float(vp.dot(c.fwd)), vs = float(vp.dot(c.side));
            float ref = std::max(std::fabs(vl), 1.0f);
            float slipL = (omega * radius - vl) / ref;
            float slipS = std::atan2(std::fabs(vs), ref);
            float planar = std::sqrt(vl * vl + vs * vs);
            float stick = clamp01(1 - planar / 1.0f);  // slow contacts grip at the peak
            float muL = lerp(slipCurve(slipL, w->forwardExtremumSlip, w->forwardExtremumValue, w->forwardAsymptoteSlip,
                                       w->forwardAsymptoteValue),
                             w->forwardExtremumValue, stick) *
                        std::max(0.0f, w->forwardStiffness);
            float muS = lerp(slipCurve(slipS, w->sidewaysExtremumSlip, w->sidewaysExtremumValue,
                                       w->sidewaysAsymptoteSlip, w->sidewaysAsymptoteValue),
                             w->sidewaysExtremumValue, stick) *
                        std::max(0.0f, w->sidewaysStiffness);
            c.capL = muL * force * dt;
            c.capS = muS * force * dt;
            w->hit_.point = hit.point;
            w->hit_.normal = hit.normal;
            w->hit_.forwardDir = fromBt(c.fwd);
            w->hit_.sidewaysDir = fromBt(c.side);
            w->hit_.force = force;
            w->hit_.forwardSlip = slipL;
            w->hit_.sidewaysSlip = std::copysign(slipS, vs);
            w->hit_.collider = hit.collider;
            w->omega_ = omega;
            c.jb = 0;
            contacts.push_back(c);
        }

        // Sequential impulses on the copy.
        for (int iter = 0; iter < 8; ++iter) {
            for (Contact& c : contacts) {
                PhysicsWheel* w = c.w;
                float radius = std::max(0.01f, w->radius);
                float brake = std::isfinite(w->brakeTorque) ? std::max(0.0f, w->brakeTorque) : 0.0f;
                // Brake and rolling resistance hold the axle, up to their torque;
                // the road pulls the tread to its own speed, up to the grip.
                float brakeCap = (brake + kRollingResistance * c.load * radius) * dt;
                if (brakeCap > 0) {
                    // The brake slows the axle first (a motor still pushing included), never reversing it.
                    float nb = clamp(c.jb - w->omega_ * c.inertia, -brakeCap, brakeCap);
                    w->omega_ += (nb - c.jb) / c.inertia;
                    c.jb = nb;
                }
                btVector3 vp = v + av.cross(c.relGrip) - c.groundVel;
                float u = float(vp.dot(c.fwd));
                float invM = c.mL > 0 ? 1 / c.mL : 0;
                float dl = 0, db = 0;
                bool held = false;
                if (brakeCap > 0 && invM > 0) {
                    // Wheel held still by the brake, the road pulling on it up to the grip.
                    float tl = clamp(c.jl - u / invM, -c.capL, c.capL) - c.jl;
                    float tb = (tl * radius - w->omega_ * c.inertia);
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
                    float k = invM + radius * radius / c.inertia;
                    float slip = w->omega_ * radius - u + db * radius / c.inertia;
                    dl = k > 0 ? slip / k : 0;
                }
                float nl = clamp(c.jl + dl, -c.capL, c.capL);
                c.jb += db;
                w->omega_ += db / c.inertia;
                // Side grip.
                float vsd = float(vp.dot(c.side));
                float ns = clamp(c.js - vsd * c.mS, -c.capS, c.capS);
                // Friction circle (an ellipse when the curves differ).
                if (c.capL > 0 && c.capS > 0) {
                    float e = std::sqrt((nl / c.capL) * (nl / c.capL) + (ns / c.capS) * (ns / c.capS));
                    if (e > 1) {
                        nl /= e;
                        ns /= e;
                    }
                }
                dl = nl - c.jl;
                float ds = ns - c.js;
                c.jl = nl;
                c.js = ns;
                w->omega_ -= dl * radius / c.inertia;
                if (brakeCap > 0) {
                    float nb = clamp(c.jb - w->omega_ * c.inertia, -brakeCap, brakeCap);
                    w->omega_ += (nb - c.jb) / c.inertia;
                    c.jb = nb;
                }
                applyImpulse(c.fwd * dl + c.side * ds, c.relGrip);
            }
        }

        for (Contact& c : contacts) {
            PhysicsWheel* w = c.w;
            w->omega_ = clamp(w->omega_, -2000, 2000);
            btVector3 Fs = c.up * c.load, Fg = (c.fwd * c.jl + c.side * c.js) / dt;
            if (!finite(Fs) || !finite(Fg)) continue;
            rb->applyForce(Fs, c.rel);
            rb->applyForce(Fg, c.relGrip);
            if (c.ground) {
                c.ground->activate(true);
                c.ground->applyForce(-(Fs + Fg), c.point - c.ground->getCenterOfMassPosition());
            }
        }
    }
    // Spin for drawing, on every wheel (asleep ones keep their angle).
    for (PhysicsWheel* w : wheels) {
        float deg = w->omega_ * kRad2Deg * dt;
        if (std::isfinite(deg)) w->spin_ = repeat(w->spin_ + deg, 360);
        if (!(w->spin_ >= 0 && w->spin_ < 360)) w->spin_ = 0;
    }
}

}  // namespace cy
