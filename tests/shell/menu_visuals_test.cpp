// Menu visuals and the settings screen.
#include <gtest/gtest.h>

#include "platform/ui/touch.h"
#include "shell/menu_visuals.h"
#include "shell/settings_screen.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// The object is rolled 30 degrees so that its own vertical differs from the world's. Turning about
// the world's axis would swing n.up() away from its first direction, while turning about its own
// leaves it in place.
TEST(MenuVisuals, RotatorTurnsAboutItsOwnAxisAndStopsWhenPaused) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", R"({"objects": [{"name": "T", "rotation": [0, 0, 30],
        "components": [{"type": "Rotator", "dir": [0, 1, 0]}]}]})"));
    Node& n = w.find("T")->node();
    Vec3 up = n.up();
    w.frames(1);
    // The starting rotation is taken after one frame, so the half second measures steady turning:
    // 50 degrees, or 100 degrees a second for a dir of length 1.
    Quat before = n.localRotation();
    w.run(0.5f);
    EXPECT_NEAR(angleBetween(before, n.localRotation()), 50, 0.1);
    EXPECT_NEAR(angleBetween(up, n.up()), 0, 0.01);  // about its own vertical axis
    // A time scale of 0 is the pause. Frames still run, so the rotator must depend on scaled time
    // to stand still.
    w.engine->clock().timeScale = 0;
    before = n.localRotation();
    w.frames(20);
    EXPECT_NEAR(angleBetween(before, n.localRotation()), 0, 1e-3);
}

// Ten seconds move the texture 5 units sideways, half a unit a second. The offset is not wrapped
// back into 0 to 1, and the vertical offset stays untouched.
TEST(MenuVisuals, ParallaxScrollsTheImage) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", R"({"materials": {"bg": {"texture": "stripes"}}, "objects": [{"name": "B",
        "components": [{"type": "UiImage", "material": "bg"}, {"type": "Parallax"}]}]})"));
    w.run(10);
    EXPECT_NEAR(w.component<UiImage>("B")->material->textureOffset.x, 5, 1e-3);
    EXPECT_EQ(w.component<UiImage>("B")->material->textureOffset.y, 0);
}

TEST(MenuVisuals, MenuCameraLeavesGarageScenes) {
    // Both cases load the same objects, so only the scene's name can decide whether the camera
    // object stays active.
    for (auto [scene, stays] : {std::pair{"MyGarage2", false}, std::pair{"giris", true}}) {
        test::TestWorld w;
        ASSERT_TRUE(w.load(scene, R"({"objects": [{"name": "Cam", "components": [{"type": "MenuCamera"}]}]})"));
        w.frames(1);
        EXPECT_EQ(w.find("Cam")->activeSelf(), stays) << scene;
    }
}

// The loader and the picker each hold a Colors list, and only the index is saved. The lists must
// keep the same order, or index 2 would be blue in one and something else in the other.
TEST(MenuVisuals, PaintChosenInTheGarageShowsAndIsSaved) {
    test::TestWorld w;
    const char* scene = R"({"materials": {"paint": {}}, "objects": [
      {"name": "Truck", "tag": "Player", "children": [{"name": "Body", "components": [
          {"type": "ColorLoader", "mat": "paint", "Colors": ["#ff0000", "#00ff00", "#0000ff"]}]}]},
      {"name": "Picker", "components": [{"type": "ColorPicker", "Colors": ["#ff0000", "#00ff00", "#0000ff"]}]}]})";
    ASSERT_TRUE(w.load("Garage", scene));
    // No frame has run since the load, so the paint must already be applied while the truck is
    // being created.
    auto* loader = w.component<ColorLoader>("Truck/Body");
    EXPECT_EQ(loader->paint->color, Color(1, 0, 0, 1));  // fresh: colour 0
    // With no cab saved, the choice goes under cab 0 as "TruckColor0". The loader's material
    // changes within the call, again without a frame.
    w.component<ColorPicker>("Picker")->setColor(2);
    EXPECT_EQ(w.prefs().getInt("TruckColor0"), 2);
    EXPECT_EQ(loader->paint->color, Color(0, 0, 1, 1));
    // The next time the truck is created, it wears the saved colour.
    ASSERT_TRUE(w.load("oyun", scene));
    EXPECT_EQ(w.component<ColorLoader>("Truck/Body")->paint->color, Color(0, 0, 1, 1));
}

// Drives the garage through real touches, so the buttons' call strings, the saved keys and the
// marks are tested as one chain.
TEST(MenuVisuals, GarageMarksTheChosenCabAndPaint) {
    test::TestWorld w;
    w.prefs().setInt("TruckID", 1);
    w.prefs().setInt("TruckColor1", 2);
    // Makes one button as JSON. Each is 90 wide and the x values lie at least 100 apart, so a tap
    // at a button's centre cannot land on its neighbour.
    auto button = [](const char* name, int x, const char* call, int arg) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "UiButton", "anchor": [0, 0], "pivot": [0, 0],
            "position": [)" + std::to_string(x) + R"(, 100], "size": [90, 60], "onClick": {"call": ")" + call + R"(", "arg": )" +
            std::to_string(arg) + "}}]}";
    };
    std::string scene = R"({"objects": [
      {"name": "Truck", "components": [{"type": "GarageSelect", "Trucks": ["Truck/A", "Truck/B"]}],
       "children": [{"name": "A"}, {"name": "B"}]},
      {"name": "Canvas", "components": [{"type": "UiImage", "size": [1280, 720], "color": "#00000000"},
          {"type": "ColorPicker", "Colors": ["#ff0000", "#00ff00", "#0000ff"]},
          {"type": "GarageChoices", "cabs": ["Canvas/Standard", "Canvas/Sleeper"],
           "swatches": ["Canvas/Red", "Canvas/Green", "Canvas/Blue"]}],
       "children": [)" + button("Standard", 0, "Truck/GarageSelect.Choose", 0) + "," +
                        button("Sleeper", 100, "Truck/GarageSelect.Choose", 1) + "," +
                        button("Red", 300, "Canvas/ColorPicker.SetColor", 0) + "," +
                        button("Green", 400, "Canvas/ColorPicker.SetColor", 1) + "," +
                        button("Blue", 500, "Canvas/ColorPicker.SetColor", 2) + "]}]}";
    ASSERT_TRUE(w.load("Garage", scene));
    w.frames(1);
    auto* choices = w.component<GarageChoices>("Canvas");
    // A cab is marked by its colour and a paint by a "check" icon. Passing -1 matches no position,
    // so it asserts that nothing in that row is marked.
    auto expectChosen = [&](int cab, int paint) {
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(choices->cabs[i]->color, i == cab ? choices->chosen : choices->other) << "cab " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(choices->swatches[i]->icon, i == paint ? "check" : "") << "paint " << i;
    };
    expectChosen(1, 2);  // what the store says when the garage opens

    // Taps on the buttons move the marks; each cab keeps its own paint.
    TouchRouter& touch = TouchRouter::of(*w.engine);
    // The screen's size and shape differ from the 1280 by 720 canvas, so tap positions must come
    // from screenRect and not from the layout numbers.
    const Vec2 screen{2340, 1080};
    // Press and release fall in separate frames, as a finger's would. The frame after the release
    // also lets the marks catch up before they are checked.
    auto tap = [&](const char* path) {
        ScreenRect r = w.component<UiButton>(path)->screenRect(screen);
        Vec2 at{r.x + r.w / 2, r.y + r.h / 2};
        touch.fingerDown(1, at, screen);
        w.frames(1);
        touch.fingerUp(1, at, screen);
        w.frames(1);
    };
    // Red is saved for cab 1. Standard then shows paint 0 because cab 0 has nothing saved, and
    // Blue changes cab 0 alone, so returning to Sleeper finds red still chosen.
    tap("Canvas/Red");
    expectChosen(1, 0);
    tap("Canvas/Standard");
    expectChosen(0, 0);
    tap("Canvas/Blue");
    expectChosen(0, 2);
    tap("Canvas/Sleeper");
    expectChosen(1, 0);
    // A saved paint past the swatches marks none.
    w.prefs().setInt("TruckColor1", 7);
    w.frames(1);
    expectChosen(1, -1);
}

// The slider reaches the music only through the panel's setvolume. Both ends are checked, with 0
// and 0.8, so a muted value is kept as firmly as a loud one.
TEST(SettingsScreen, VolumeSliderAndQuality) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("giris", R"({"objects": [
      {"name": "Music", "components": [{"type": "SoundEmitter", "clip": "music"}]},
      {"name": "Slider", "components": [{"type": "UiSlider", "onValueChanged": {"call": "S/ayar.setvolume", "passValue": true}}]},
      {"name": "S", "components": [{"type": "ayar", "muzik": "Music", "sesdeger": "Slider"}, {"type": "kontrol"}]}]})"));
    w.frames(1);
    auto* music = w.component<SoundEmitter>("Music");
    w.component<UiSlider>("Slider")->setValue(0);
    music->volume = 0.7f;  // changed elsewhere: the slider's value comes back next frame
    w.frames(1);
    EXPECT_EQ(music->volume, 0);
    w.component<UiSlider>("Slider")->setValue(0.8f);
    w.frames(1);
    EXPECT_FLOAT_EQ(music->volume, 0.8f);
    // The low and high settings are pressed on two different components of the same object; both
    // act on the engine's one quality level.
    w.component<QualityMenu>("S")->lowQuality();
    EXPECT_EQ(w.engine->qualityLevel(), 0);
    w.component<SettingsPanel>("S")->highQuality();
    EXPECT_EQ(w.engine->qualityLevel(), 2);
}

// After one frame the object tagged "bilgi" is hidden and the material named in "bulut" has become
// the engine's sky. The null check must stop the test before the name is read through the pointer.
TEST(SettingsScreen, SkyAndInfoPanels) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"materials": {"clouds": {"color": "#8899aa"}}, "objects": [
      {"name": "Info", "tag": "bilgi"},
      {"name": "K", "components": [{"type": "kapatyeni"}]},
      {"name": "S", "components": [{"type": "sistem", "get": "K"}, {"type": "skys", "bulut": "clouds"}]}]})"));
    w.frames(1);
    EXPECT_FALSE(w.find("Info")->activeSelf());
    ASSERT_NE(w.engine->skyMaterial, nullptr);
    EXPECT_EQ(w.engine->skyMaterial->name, "clouds");
}

}  // namespace
}  // namespace cy
