#include "crane/load_moment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/physics/physics.h"

namespace cy {

namespace {

constexpr float kTaut = 0.02f;  // m short of its limit a rope still counts as carrying
const Color kGreenBar = Color::bytes(46, 204, 64, 255);
const Color kAmberBar = Color::bytes(242, 165, 22, 255);
const Color kRedBar = Color::bytes(226, 48, 40, 255);

// A line of text built in place: fixed decimals whatever the machine's locale,
// and no heap once the label's own string has grown to fit it.
struct Line {
    char buf[96];
    char* end = buf;
    Line& operator<<(std::string_view s) {
        std::size_t n = std::min(s.size(), static_cast<std::size_t>(buf + sizeof buf - end));
        end = std::copy_n(s.data(), n, end);
        return *this;
    }
    Line& number(float v, int decimals) {
        auto r = std::to_chars(end, buf + sizeof buf, std::isfinite(v) ? v : 0.0f, std::chars_format::fixed, decimals);
        if (r.ec == std::errc()) end = r.ptr;
        return *this;
    }
    void into(std::string& text) const { text.assign(buf, static_cast<std::size_t>(end - buf)); }
};

bool hangsOn(const PhysicsBody& load, const PhysicsBody& hook) {
    auto* j = load.object().getComponent<FixedJoint>();
    return j && j->connectedBody == &hook && load.object().activeInHierarchy();
}

}  // namespace

float ratedLoad(const std::vector<float>& reach, const std::vector<float>& kg, float at) {
    std::size_t n = std::min(reach.size(), kg.size());
    if (n == 0 || !std::isfinite(at)) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if (!(reach[i] > reach[i - 1])) return 0;  // reaches must rise
    if (at <= reach[0]) return std::max(0.0f, kg[0]);
    for (std::size_t i = 1; i < n; ++i)
        if (at <= reach[i])
            return std::max(0.0f, lerp(kg[i - 1], kg[i], (at - reach[i - 1]) / (reach[i] - reach[i - 1])));
    return std::max(0.0f, kg[n - 1] * std::max(reach[n - 1], 0.0f) / at);
}

MomentBand momentBand(float percent) {
    if (!(percent < LoadMoment::kRedFrom)) return MomentBand::Red;  // a NaN reads as the worst
    return percent < LoadMoment::kAmberFrom ? MomentBand::Green : MomentBand::Amber;
}

// ---- LoadMoment --------------------------------------------------------------------

// A hanging hook carries itself and its loads while its rope is taut; a slack
// rope (the hook lying on the ground) carries nothing. A stowed hook is part of
// the boom, but a load fixed to it still hangs there.
LoadMoment::Rope LoadMoment::rope() const {
    const PhysicsBody& h = NEED(hook);
    Rope r;
    for (PhysicsBody* l : loads)
        if (l && hangsOn(*l, h)) r.kg += std::max(0.0f, l->mass);
    auto* joint = h.object().getComponent<PhysicsJoint>();
    if (h.isKinematic || !joint || !joint->connectedBody) {
        r.carries = r.kg > 0;
        r.top = h.worldCenterOfMass();
        return r;
    }
    r.top = joint->connectedBody->node().transformPoint(joint->connectedAnchor());
    Vec3 eye = h.node().transformPoint(joint->anchor);
    Vec3 d = eye - r.top;
    float length = d.magnitude();
    r.kg += std::max(0.0f, h.mass);
    r.carries = length >= joint->linearLimit - kTaut;
    return r;
}

// Set: every pad spread out and bearing on what lies under it.
bool LoadMoment::padsSet() const {
    if (pads.empty()) return false;
    auto* world = engine().system<PhysicsWorld>();
    const PhysicsBody& truck = NEED(carrier);
    for (Node* p : pads) {
        if (!p) return false;
        if (std::fabs(truck.node().inverseTransformPoint(p->position()).x) < spreadWidth) return false;
        RaycastHit hit;
        const float above = 0.5f;  // from inside the pad, down past its sole
        if (!world || !world->raycast(p->position() + Vec3{0, above, 0}, {0, -1, 0}, above + padGap + 0.1f, hit,
                                      kAllLayers, &truck))
            return false;
    }
    return true;
}

// What hangs on the rope weighs on the truck at the boom head: a load far out
// leans on the carrier's tipping line as a real one does. Only its weight: the
// sideways tug of a swinging load would make the truck creep on its pads.
void LoadMoment::fixedUpdate() {
    guarded(*this, missing_, [&] {
        PhysicsBody& truck = NEED(carrier);
        Rope r = rope();
        if (!r.carries || truck.isKinematic) return;
        auto* world = engine().system<PhysicsWorld>();
        Vec3 weight = (world ? world->gravity() : Vec3{0, -9.81f, 0}) * r.kg;
        if (weight.isFinite() && r.top.isFinite()) truck.addForceAtPosition(weight, r.top);
    });
}

void LoadMoment::update() {
    guarded(*this, missing_, [&] {
        Rope r = rope();
        Node& axis = NEED(slewAxis);
        Vec3 up = axis.up();
        Vec3 out = NEED(hook).worldCenterOfMass() - axis.position();
        reach = (out - up * dot(out, up)).magnitude();
        carried = r.carries ? r.kg : 0;
        outriggersSet = padsSet();
        rated = ratedLoad(chartReach, outriggersSet ? chartOutriggers : chartWheels, reach);
        percent = rated > 0 ? 100 * carried / rated : (carried > 0 ? kOffChart : 0.0f);
        show();
    });
}

void LoadMoment::show() {
    bool on = !shownWith || shownWith->isActiveAndEnabled();
    if (readout && readout->activeSelf() != on) readout->setActive(on);
    if (!on) return;
    Color c = momentBand(percent) == MomentBand::Green   ? kGreenBar
              : momentBand(percent) == MomentBand::Amber ? kAmberBar
                                                          : kRedBar;
    if (bar) {
        bar->size.x = barWidth * std::clamp(percent / kBarSpan, 0.0f, 1.0f);
        bar->color = c;
    }
    if (label) label->color = c;
    // The texts change only when what they print does: no new strings on a steady frame.
    Shown now{static_cast<int>(std::min(percent, kOffChart) + 0.5f), static_cast<int>(std::lround(carried / 10)),
              static_cast<int>(std::lround(reach * 10)), outriggersSet};
    if (now == shown_) return;
    shown_ = now;
    if (label) {
        Line l;
        (l << "LOAD ").number(static_cast<float>(now.percent), 0) << " %";
        l.into(label->text);
    }
    if (detail) {
        Line l;
        l.number(carried / 1000, 2) << " t at ";
        l.number(reach, 1) << (outriggersSet ? " m, on outriggers" : " m, on wheels");
        l.into(detail->text);
    }
}

// ---- TipWatch ---------------------------------------------------------------------------

void TipWatch::update() {
    if (!carrier) return;
    float lean = std::acos(std::clamp(dot(carrier->node().up(), Vec3::up()), -1.0f, 1.0f)) * kRad2Deg;
    if (tippedFor_ < 0) {
        if (!(lean > tipAngle)) return;
        tippedFor_ = 0;
        log().info("crane tipped over");
    } else {
        tippedFor_ += clock().deltaTime;
    }
    if (!shown_ && tippedFor_ >= delay && panel) {
        panel->setActive(true);
        shown_ = true;
    }
}

void TipWatch::retry() { engine().reloadActiveScene(); }
void TipWatch::toMenu() { engine().loadScene("giris"); }

}  // namespace cy
