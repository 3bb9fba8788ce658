// Ray queries. Bullet's broadphase finds the candidates, once for all the rays
// a vehicle's wheels cast across their treads (see castFans()); boxes and
// spheres, most of what a wheel stands on, are then hit exactly here: Bullet's
// general convex test costs several times more and can stop short of the
// surface. Every other shape goes through Bullet's own test. A ray that starts
// inside a shape does not hit it, as with Bullet's.
#include <algorithm>
#include <cmath>

#include "platform/physics/internal.h"

namespace cy {

namespace {

struct RayFilter {
    PhysicsWorld::Impl* impl;
    std::uint32_t mask;
    const PhysicsBody* ignore;
    bool triggers;
    bool accepts(const btCollisionObject* o) const {
        Actor* a = actorOfObject(o);
        if (!a) return false;
        if (a->trigger && !triggers) return false;
        if (ignore && a->body == ignore && !a->trigger) return false;
        return true;
    }
    bool acceptsCollider(const Collider* c) const { return c && ((mask >> (c->object().layer & 31)) & 1u); }
};

// The segment o + t·d (t from 0 to 1) against a box of half extents h about the
// origin: where it enters and the face's normal, all in the box's frame.
bool segmentBox(const btVector3& o, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        btScalar a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        if (a > enter) enter = a, axis = i;
        leave = std::min(leave, b);
    }
    if (axis < 0 || enter < 0 || enter > 1 || enter > leave) return false;
    t = enter;
    n = btVector3(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

// The same against a sphere of radius r about the origin.
bool segmentSphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t, btVector3& n) {
    btScalar a = d.length2(), b = o.dot(d), c = o.length2() - r * r;
    if (c < 0 || a == 0) return false;
    btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    btScalar at = (-b - std::sqrt(disc)) / a;
    if (at < 0 || at > 1) return false;
    t = at;
    n = (o + d * at).normalized();
    return true;
}

// The segment against one shape at a world pose: the fraction along it and the world normal.
bool hitShape(const btCollisionShape* shape, const btTransform& pose, const btVector3& from, const btVector3& to,
              const btCollisionObject* object, btScalar& t, btVector3& n) {
    int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE) {
        btVector3 o = pose.invXform(from), d = pose.getBasis().transpose() * (to - from);
        bool hit = type == BOX_SHAPE_PROXYTYPE
                       ? segmentBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n)
                       : segmentSphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
        if (hit) n = pose.getBasis() * n;
        return hit;
    }
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btTransform a(btMatrix3x3::getIdentity(), from), b(btMatrix3x3::getIdentity(), to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(object), shape, pose, cb);
    if (!cb.hasHit()) return false;
    t = cb.m_closestHitFraction;
    n = cb.m_hitNormalWorld;
    return true;
}

// Whether the segment o + t·d (t from 0 to 1) meets the box lo..hi.
bool segmentMeetsBox(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi) {
    btScalar enter = 0, leave = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        btScalar a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave) return false;
    }
    return true;
}

// Collects what the broadphase has in a box.
struct BoxQuery : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

constexpr btScalar kReuse = 1;  // m around a ray that the next rays may reuse

// The objects a ray from `from` to `to` may hit: those whose box it meets are
// among them. The broadphase is asked for a box a little larger than the ray.
const std::vector<const btCollisionObject*>& candidates(PhysicsWorld::Impl& m, const btVector3& from,
                                                        const btVector3& to) {
    auto& c = m.rayCandidates;
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    bool inside = c.version == m.broadphaseVersion && c.lo.x() <= lo.x() && c.lo.y() <= lo.y() && c.lo.z() <= lo.z() &&
                  hi.x() <= c.hi.x() && hi.y() <= c.hi.y() && hi.z() <= c.hi.z();
    if (!inside) {
        c.version = m.broadphaseVersion;
        c.lo = lo - btVector3(kReuse, kReuse, kReuse);
        c.hi = hi + btVector3(kReuse, kReuse, kReuse);
        c.objects.clear();
        BoxQuery q;
        q.out = &c.objects;
        m.broadphase.aabbTest(c.lo, c.hi, q);
    }
    return c.objects;
}

// Walks the broadphase's candidates: the nearest accepted hit, or every one.
struct RayQuery {
    RayFilter f;
    btVector3 from, to;
    std::vector<RaycastHit>* all = nullptr;  // every hit, when set
    // The nearest so far.
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
    Collider* collider = nullptr;
    const Actor* actor = nullptr;

    RayQuery(const btVector3& a, const btVector3& b, RayFilter filter) : f(filter), from(a), to(b) {}

    void walk(const std::vector<const btCollisionObject*>& objects) {
        const btVector3 d = to - from;
        for (const btCollisionObject* o : objects) {
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            if (proxy && f.accepts(o) && segmentMeetsBox(from, d, proxy->m_aabbMin, proxy->m_aabbMax)) process(o);
        }
    }
    void process(const btCollisionObject* object) {
        const Actor& a = *actorOfObject(object);
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& pose = object->getWorldTransform();
        if (shape->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                offer(a, i, compound->getChildShape(i), pose * compound->getChildTransform(i), object);
        } else {
            offer(a, -1, shape, pose, object);
        }
    }

    void offer(const Actor& a, int child, const btCollisionShape* shape, const btTransform& pose,
               const btCollisionObject* object) {
        Collider* c = f.impl->colliderAt(a, child);
        if (!f.acceptsCollider(c)) return;
        btScalar t = 1;
        btVector3 n;
        if (!hitShape(shape, pose, from, to, object, t, n)) return;
        if (all) {
            RaycastHit h;
            h.point = fromBt(from.lerp(to, t));
            h.normal = fromBt(n.normalized());
            h.distance = float((to - from).length() * t);
            h.collider = c;
            h.body = a.trigger ? nullptr : a.body;
            all->push_back(h);
        } else if (t < fraction) {
            fraction = t;
            normal = n;
            collider = c;
            actor = &a;
        }
    }
};

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, std::uint32_t layerMask,
                           const PhysicsBody* ignore, bool hitTriggers) {
    Vec3 d = direction.normalized();
    if (!origin.isFinite() || d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    maxDistance = std::min(maxDistance, 1e5f);
    sync();
    btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
    RayQuery q(from, to, {impl_.get(), layerMask, ignore, hitTriggers});
    q.walk(candidates(*impl_, from, to));
    if (!q.collider) return false;
    hit.point = fromBt(from.lerp(to, q.fraction));
    hit.normal = fromBt(q.normal.normalized());
    hit.distance = float(q.fraction) * maxDistance;
    hit.collider = q.collider;
    hit.body = q.actor->trigger ? nullptr : q.actor->body;
    return true;
}

namespace {

// What a vehicle's rays may hit, gathered once for all of them: each accepted
// object's broadphase box, and its shapes (a compound's children) at their world
// poses, in the order a single ray's query would walk them.
struct Target {
    const btCollisionShape* shape;
    btTransform pose;
    const btCollisionObject* object;
    const Actor* actor;
    Collider* collider;
};
struct Candidate {
    btVector3 lo, hi;
    int first, count;  // in the targets
};

// A little wider than a fan's own box, so the cheap overlap test never turns
// away an object the exact segment test below would take.
constexpr btScalar kFanPad = 0.01f;

void gatherTargets(PhysicsWorld::Impl& m, const RayFilter& filter, const btVector3& lo, const btVector3& hi,
                   std::vector<Candidate>& candidates, std::vector<Target>& targets) {
    static std::vector<const btCollisionObject*> found;  // one physics world casts at a time
    found.clear();
    BoxQuery q;
    q.out = &found;
    m.broadphase.aabbTest(lo, hi, q);
    candidates.clear();
    targets.clear();
    for (const btCollisionObject* o : found) {
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy || !filter.accepts(o)) continue;
        const Actor& a = *actorOfObject(o);
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        int first = int(targets.size());
        auto add = [&](int child, const btCollisionShape* s, const btTransform& at) {
            Collider* c = m.colliderAt(a, child);
            if (filter.acceptsCollider(c)) targets.push_back({s, at, o, &a, c});
        };
        if (shape->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                add(i, compound->getChildShape(i), pose * compound->getChildTransform(i));
        } else {
            add(-1, shape, pose);
        }
        if (int(targets.size()) > first)
            candidates.push_back({proxy->m_aabbMin, proxy->m_aabbMax, first, int(targets.size()) - first});
    }
}

bool boxesOverlap(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
    return alo.x() <= bhi.x() && blo.x() <= ahi.x() && alo.y() <= bhi.y() && blo.y() <= ahi.y() &&
           alo.z() <= bhi.z() && blo.z() <= ahi.z();
}

// A ray's segment, as raycast() would make it.
struct Segment {
    btVector3 from, to;
    float length = 0;
    bool usable = false;
};

// Every ray of a fan as a segment, and the box around the usable ones (empty: lo above hi).
void fanSegments(const RayFan& fan, Segment* out, btVector3& lo, btVector3& hi) {
    lo = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    hi = -lo;
    Vec3 d = fan.direction.normalized();
    for (int i = 0; i < fan.count; ++i) {
        const Ray& r = fan.rays[i];
        Segment& s = out[i];
        s.usable = d.sqrMagnitude() > 0 && r.origin.isFinite() && r.length > 0;
        if (!s.usable) continue;
        s.length = std::min(r.length, 1e5f);
        s.from = toBt(r.origin);
        s.to = toBt(r.origin + d * s.length);
        lo.setMin(s.from), lo.setMin(s.to);
        hi.setMax(s.from), hi.setMax(s.to);
    }
}

// One segment against the targets of the candidates near it: the nearest hit.
bool castSegment(const Segment& s, const std::vector<const Candidate*>& near, const std::vector<Target>& targets,
                 RaycastHit& hit) {
    const btVector3 d = s.to - s.from;
    btScalar fraction = 1;
    btVector3 normal(0, 0, 0);
    const Target* best = nullptr;
    for (const Candidate* c : near) {
        if (!segmentMeetsBox(s.from, d, c->lo, c->hi)) continue;
        for (int k = c->first; k < c->first + c->count; ++k) {
            const Target& t = targets[k];
            btScalar at = 1;
            btVector3 n;
            if (!hitShape(t.shape, t.pose, s.from, s.to, t.object, at, n) || !(at < fraction)) continue;
            fraction = at;
            normal = n;
            best = &t;
        }
    }
    if (!best) return false;
    hit.point = fromBt(s.from.lerp(s.to, fraction));
    hit.normal = fromBt(normal.normalized());
    hit.distance = float(fraction) * s.length;
    hit.collider = best->collider;
    hit.body = best->actor->trigger ? nullptr : best->actor->body;
    return true;
}

}  // namespace

void castFans(PhysicsWorld& world, RayFan* fans, int count, const PhysicsBody* ignore) {
    // One physics world casts at a time.
    static std::vector<Segment> segments;
    static std::vector<std::pair<btVector3, btVector3>> boxes;  // per fan
    static std::vector<Candidate> candidates;
    static std::vector<Target> targets;
    static std::vector<const Candidate*> near;
    world.sync();
    PhysicsWorld::Impl& m = world.impl();
    std::size_t rays = 0;
    for (int f = 0; f < count; ++f) rays += std::max(0, fans[f].count);
    segments.resize(rays);
    boxes.resize(count);
    // The broadphase is asked once, for the box around every fan's rays.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int f = 0, first = 0; f < count; first += std::max(0, fans[f].count), ++f) {
        auto& [flo, fhi] = boxes[f];
        fanSegments(fans[f], segments.data() + first, flo, fhi);
        lo.setMin(flo);
        hi.setMax(fhi);
    }
    candidates.clear();
    targets.clear();
    if (lo.x() <= hi.x()) gatherTargets(m, {&m, kAllLayers, ignore, false}, lo, hi, candidates, targets);
    const btVector3 pad(kFanPad, kFanPad, kFanPad);
    for (int f = 0, first = 0; f < count; first += std::max(0, fans[f].count), ++f) {
        RayFan& fan = fans[f];
        fan.found = 0;
        const auto& [flo, fhi] = boxes[f];
        near.clear();
        if (flo.x() <= fhi.x())
            for (const Candidate& c : candidates)
                if (boxesOverlap(flo - pad, fhi + pad, c.lo, c.hi)) near.push_back(&c);
        for (int i = 0; i < fan.count; ++i) {
            fan.hits[i].collider = nullptr;
            const Segment& s = segments[first + i];
            if (s.usable && castSegment(s, near, targets, fan.hits[i])) ++fan.found;
        }
    }
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask, bool hitTriggers) {
    Vec3 d = direction.normalized();
    if (!origin.isFinite() || d.sqrMagnitude() == 0 || !(maxDistance > 0)) return {};
    maxDistance = std::min(maxDistance, 1e5f);
    sync();
    btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
    std::vector<RaycastHit> hits;
    RayQuery q(from, to, {impl_.get(), layerMask, nullptr, hitTriggers});
    q.all = &hits;
    q.walk(candidates(*impl_, from, to));
    std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    return hits;
}

}  // namespace cy
