// What makes the menu move: a turntable, a scrolling background, a camera that
// leaves the garage alone, and the truck's paint.
#pragma once

#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class Rotator : public Component {
public:
    Node* target = nullptr;  // its own placement, taken at set-up
    Vec3 dir;                // degrees per second per unit of speed, about its own axes
    float speed = 100;

    void start() override { target = &node(); }
    void update() override;

    template <class B> static void describe(B& t) {
        t.field("dir", &Rotator::dir, {.unit = "deg/s per speed"}).field("speed", &Rotator::speed);
    }
};

class Parallax : public Component {
public:
    float speed = 0.5f;  // texture widths per second
    float startOffset = 0;  // offset at game time 0 (the file calls it "start")
    Vec2 offset;

    void update() override;

    template <class B> static void describe(B& t) {
        t.field("speed", &Parallax::speed, {.unit = "widths/s"})
            .field("start", &Parallax::startOffset)
            .field("offset", &Parallax::offset);
    }
};

class MenuCamera : public Component {
public:
    void start() override;
};

// The truck's paint: re-applies the saved colour of the truck when it is created.
class ColorLoader : public Component {
public:
    std::vector<Color> colors;
    Material* paint = nullptr;  // the paint material
    int truck = 0;            // which truck's colour key it reads ("TruckColor" + truck); -1: the chosen truck

    void awake() override { reload(); }
    void reload();  // the saved colour of the truck it paints
    void apply(int colorIndex);

    template <class B> static void describe(B& t) {
        t.field("Colors", &ColorLoader::colors).field("mat", &ColorLoader::paint).field("truck", &ColorLoader::truck);
    }
};

class ColorPicker : public Component {
public:
    std::vector<Color> colors;
    void setColor(int id);

    template <class B> static void describe(B& t) {
        t.field("Colors", &ColorPicker::colors);
        t.op("SetColor", &ColorPicker::setColor);
    }
};

// The garage: picks the truck ("TruckID") and shows only the chosen one.
class GarageSelect : public Component {
public:
    std::vector<SceneObject*> trucks;

    void start() override { show(); }
    void next();
    void previous();
    void choose(int id);

    template <class B> static void describe(B& t) {
        t.field("Trucks", &GarageSelect::trucks);
        t.op("Next", &GarageSelect::next).op("Previous", &GarageSelect::previous).op("Choose", &GarageSelect::choose);
    }

private:
    void show();
};

// Shows what the garage has on: the chosen cab's button takes the highlight colour and
// the chosen paint's swatch (which keeps its own colour) shows a check mark.
class GarageChoices : public Component {
public:
    std::vector<UiButton*> cabs;      // one per truck, in "TruckID" order
    std::vector<UiButton*> swatches;  // one per paint, in colour order
    Color chosen = Color::bytes(242, 165, 22, 255);
    Color other = Color::bytes(44, 58, 76, 240);

    void update() override;

    template <class B> static void describe(B& t) {
        t.field("cabs", &GarageChoices::cabs)
            .field("swatches", &GarageChoices::swatches)
            .field("chosen", &GarageChoices::chosen)
            .field("other", &GarageChoices::other);
    }
};

void registerMenuVisualTypes();

}  // namespace cy
