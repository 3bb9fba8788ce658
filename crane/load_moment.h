// The crane's load-moment system: what the rope carries against the crane's
// chart at the hook's reach, with the outriggers set or not, shown on the
// crane panel; the rope's pull passed on to the carrier at the boom head, so a
// lift far past the chart tips the truck; and what the level does once it has.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class PhysicsBody;

// The rated load at a reach: straight lines between the chart's figures; short
// of the first reach its figure, past the last the same moment as the last.
// An empty or broken chart rates nothing (0).
float ratedLoad(const std::vector<float>& reach, const std::vector<float>& kg, float at);

enum class MomentBand { Green = 0, Amber = 1, Red = 2 };
MomentBand momentBand(float percent);

class LoadMoment : public Component {
public:
    static constexpr float kAmberFrom = 75, kRedFrom = 100;  // percent of the chart
    static constexpr float kBarSpan = 125;                   // percent the full bar shows
    static constexpr float kOffChart = 999;                  // percent shown for a load the chart rates nothing for

    // The crane.
    PhysicsBody* carrier = nullptr;   // the truck the crane stands on
    Node* slewAxis = nullptr;         // the slewing carriage: its position and up are the axis
    PhysicsBody* hook = nullptr;      // the hook block, counted in every lift
    std::vector<Node*> pads;          // the outrigger pads
    std::vector<PhysicsBody*> loads;  // what may hang on the hook (by a fixed joint)
    float padGap = 0.06f;             // m: a pad this close to the ground bears on it
    float spreadWidth = 3.0f;         // m from the carrier's centre line a pad must be out to
    // The chart: rated kg at each reach, set on outriggers and standing on the wheels.
    std::vector<float> chartReach;       // m, rising
    std::vector<float> chartOutriggers;  // kg
    std::vector<float> chartWheels;      // kg
    // The readout: shown while `shownWith` is; the bar's width is kBarSpan percent.
    UiElement* shownWith = nullptr;
    SceneObject* readout = nullptr;
    UiImage* bar = nullptr;
    TextLabel* label = nullptr;
    TextLabel* detail = nullptr;
    float barWidth = 200;  // px

    void update() override;
    void fixedUpdate() override;

    // What the last frame measured (written every frame; scripts and tests read them).
    float carried = 0;  // kg on the rope
    float reach = 0;    // m, from the slewing axis to the hook
    float rated = 0;    // kg the chart allows there
    float percent = 0;  // of the chart
    bool outriggersSet = false;

    template <class B> static void describe(B& t) {
        t.field("carrier", &LoadMoment::carrier, {.required = true})
            .field("slewAxis", &LoadMoment::slewAxis, {.required = true})
            .field("hook", &LoadMoment::hook, {.required = true})
            .field("pads", &LoadMoment::pads)
            .field("loads", &LoadMoment::loads)
            .field("padGap", &LoadMoment::padGap, {.unit = "m", .min = 0, .max = 1})
            .field("spreadWidth", &LoadMoment::spreadWidth, {.unit = "m", .min = 0, .max = 20})
            .field("chartReach", &LoadMoment::chartReach, {.unit = "m"})
            .field("chartOutriggers", &LoadMoment::chartOutriggers, {.unit = "kg"})
            .field("chartWheels", &LoadMoment::chartWheels, {.unit = "kg"})
            .field("shownWith", &LoadMoment::shownWith)
            .field("readout", &LoadMoment::readout)
            .field("bar", &LoadMoment::bar)
            .field("label", &LoadMoment::label)
            .field("detail", &LoadMoment::detail)
            .field("barWidth", &LoadMoment::barWidth, {.unit = "px", .min = 1, .max = 2000})
            .field("carried", &LoadMoment::carried, {.unit = "kg"})
            .field("reach", &LoadMoment::reach, {.unit = "m"})
            .field("rated", &LoadMoment::rated, {.unit = "kg"})
            .field("percent", &LoadMoment::percent)
            .field("outriggersSet", &LoadMoment::outriggersSet);
    }

private:
    struct Rope {
        bool carries = false;  // taut, or the hook stowed with something on it
        Vec3 top;              // where it hangs from the crane, world
        float kg = 0;
    };
    Rope rope() const;
    bool padsSet() const;
    void show();

    // What the texts print, rounded as they print it.
    struct Shown {
        int percent = -1, tensOfKg = -1, tenthsOfM = -1;
        bool outriggers = false;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;

    std::string missing_;
};

// Watches the carrier: once it has leaned past `tipAngle` the crane has tipped
// over; after `delay` the level's tipped panel shows (retry or menu).
class TipWatch : public Component {
public:
    PhysicsBody* carrier = nullptr;
    float tipAngle = 15;  // degrees from upright: a truck crane leaning this far is going over
    float delay = 1.5f;   // s of game time
    SceneObject* panel = nullptr;

    void update() override;
    void retry();
    void toMenu();

    bool tipped() const { return tippedFor_ >= 0; }

    template <class B> static void describe(B& t) {
        t.field("carrier", &TipWatch::carrier, {.required = true})
            .field("tipAngle", &TipWatch::tipAngle, {.unit = "degrees", .min = 1, .max = 90})
            .field("delay", &TipWatch::delay, {.unit = "s", .min = 0, .max = 60})
            .field("panel", &TipWatch::panel);
        t.op("Retry", &TipWatch::retry).op("Menu", &TipWatch::toMenu);
    }

private:
    float tippedFor_ = -1;  // s since it tipped; -1 while standing
    bool shown_ = false;
};

}  // namespace cy
