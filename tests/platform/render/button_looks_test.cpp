// The button faces drawn from their cached images look as the shapes they stand
// for: every pixel of a frame of varied buttons (colours, see-through, held, not
// interactable, wide, narrow, short, off the pixel grid) within rounding of the
// same frame drawn as shapes, at three UI scales and after the looks change. The
// same for text with its dark rim (sizes, colours, faded, several lines, accents).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "platform/ui/ui.h"
#include "tests/support/offscreen_frame.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

struct Case { const char* name; float x, y, w, h; const char* color; bool interactable; };

// Top-left positions on the 1280 x 720 canvas; a striped backdrop shows any
// difference in how the faces blend.
const Case kCases[] = {
    {"Dark", 40, 20, 360, 64, "#28303ce6", true},
    {"Orange", 440, 20.25f, 220, 56, "#f5a623", true},
    {"SeeThrough", 700.5f, 20, 200, 60, "#2060c080", true},
    {"Disabled", 940, 20.5f, 180, 52, "#3a8f4a", false},
    {"Tall", 40.25f, 120, 110, 110, "#28303ce6", true},
    {"Narrow", 200, 120.75f, 22, 90, "#c03030", true},
    {"Short", 260.5f, 130, 160, 18, "#28303ce6", true},
    {"Pill", 460, 130.5f, 90, 30, "#ffffff40", true},
    {"Tiny", 600, 140, 8, 8, "#ff8000", true},
    {"Faint", 640, 120, 120, 60, "#ffffff05", true},
    {"Round", 800, 120, 72, 72, "#b03030", true},
};

struct Label { const char* name; float x, y, w, h, size; const char* color; const char* text; };

const Label kLabels[] = {
    {"Title", 40, 250, 700, 60, 36, "#f5a623", "Backhoe loader"},
    {"Help", 40, 320, 420, 120, 16, "#ffffff", "Drive: W A S D, hand brake Left Shift. 1 loader arm, 2 bucket tilt, 3 jaw (J / L)."},
    {"Faded", 500, 330, 300, 40, 24, "#ffffff80", "Seen through gyp \u00e7\u0131k\u0131\u015f"},
    {"Huge", 700, 400, 560, 120, 80, "#30c060", "Level 12"},
    {"Dark", 40, 460, 600, 40, 20, "#202020", "A dark line on the stripes: 00 : 01 : 25"},
};

std::string sceneJson() {
    std::ostringstream s;
    s << R"({ "scene": "t", "environment": { "fog": false }, "objects": [)";
    for (int i = 0; i < 18; ++i)
        s << R"({ "name": "Stripe)" << i << R"(", "components": [ { "type": "UiImage", "anchor": [0, 0], "pivot": [0, 0],
              "position": [0, )" << i * 40 << R"(], "size": [1280, 40], "cornerRadius": 0, "color": ")"
          << (i % 2 ? "#e8e0d0" : "#304050") << R"(" } ] },)";
    for (const Case& c : kCases)
        s << R"({ "name": ")" << c.name << R"(", "components": [ { "type": "UiButton", "anchor": [0, 0], "pivot": [0, 0],
              "position": [)" << c.x << ", " << c.y << R"(], "size": [)" << c.w << ", " << c.h << R"(], "color": ")" << c.color
          << R"(", "interactable": )" << (c.interactable ? "true" : "false") << R"( } ] },)";
    for (const Label& l : kLabels)
        s << R"({ "name": ")" << l.name << R"(", "components": [ { "type": "TextLabel", "anchor": [0, 0], "pivot": [0, 0],
              "position": [)" << l.x << ", " << l.y << R"(], "size": [)" << l.w << ", " << l.h << R"(], "fontSize": )" << l.size
          << R"(, "color": ")" << l.color << R"(", "text": ")" << l.text << R"(" } ] },)";
    s << R"({ "name": "Camera", "position": [0, 1, -6], "components": [ { "type": "Camera" } ] } ] })";
    return s.str();
}

// The largest difference of any channel between two frames, and where.
struct Difference { int most = 0, x = 0, y = 0; };
Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int e = std::abs(a[i] - b[i]);
        if (e > d.most) d = {e, static_cast<int>(i / 4 % w), static_cast<int>(i / 4 / w)};
    }
    return d;
}

class ButtonLooksTest : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        std::string why;
        if (!frame.open(why)) GTEST_SKIP() << "no offscreen GL here: " << why;
        ASSERT_TRUE(world.loaded());
        auto [w, h] = GetParam();
        frame.attach(*world.engine, w, h);
    }
    // The same frame drawn from the images and as shapes: twice from the images, as
    // a line of text gets its image when it shows a second frame running.
    void expectSame(const char* when) {
        frame.ui->setButtonImages(true);
        auto images = frame.draw();
        auto again = frame.draw();
        frame.ui->setButtonImages(false);
        auto shapes = frame.draw();
        ASSERT_EQ(images.size(), shapes.size());
        for (const auto* drawn : {&images, &again}) {
            Difference d = compare(*drawn, shapes, frame.width);
            EXPECT_LE(d.most, 4) << when << (drawn == &again ? ", shown again" : "") << ": at " << d.x << ", " << d.y
                                 << " (picture rows bottom first)";
        }
    }
    UiButton& button(const char* name) { return *world.find(name)->getComponent<UiButton>(); }

    test::TestWorld world{sceneJson()};
    test::OffscreenFrame frame;
};

TEST_P(ButtonLooksTest, FacesFromImagesMatchTheShapes) {
    expectSame("first frame");
    expectSame("drawn again from the cache");
    // New looks: held, recoloured, made interactable, moved by part of a pixel.
    button("Dark").press();
    button("Orange").color = Color::bytes(30, 160, 90, 255);
    button("Disabled").interactable = true;
    button("Tall").position.x += 0.4f;
    button("SeeThrough").size.y += 7.5f;
    world.find("Title")->getComponent<TextLabel>()->text = "Dump truck";
    world.find("Faded")->getComponent<TextLabel>()->color = Color::bytes(255, 80, 80, 200);
    expectSame("after the looks changed");
    button("Dark").release();
    expectSame("let go");
}

INSTANTIATE_TEST_SUITE_P(Scales, ButtonLooksTest,
                         ::testing::Values(std::pair{640, 360}, std::pair{1280, 720}, std::pair{2340, 1080}),
                         [](const auto& info) { return std::to_string(info.param.first) + "x" + std::to_string(info.param.second); });

}  // namespace
}  // namespace cy
