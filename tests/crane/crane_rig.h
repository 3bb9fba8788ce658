// A truck crane built in code: the control, its panel, key bindings, engine
// sound, switchboard, hook and boom-head bodies, outriggers and cables, on a
// headless engine with physics.
#pragma once

#include <gtest/gtest.h>

#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "controls/key_controller.h"
#include "crane/props.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"
#include "vehicles/car_controller.h"
#include "vehicles/switchboard.h"

namespace cy::test {

inline bool near(Vec3 a, Vec3 b, float eps = 1e-4f) { return (a - b).magnitude() <= eps; }

class CraneRig : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    CraneRig() {
        w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
        Engine& e = *w.engine;

        keys = &e.createObject("Keys").addComponent<KeyController>();
        bindKeys();

        SceneObject& panelObj = e.createObject("Panel");
        panel = &panelObj.addComponent<InfoPanelCrane>();
        auto image = [&](const char* n) { return &panelObj.createChild(n).addComponent<UiImage>(); };
        auto text = [&](const char* n) {
            auto* t = &panelObj.createChild(n).addComponent<TextLabel>();
            t->text = "0";
            return t;
        };
        panel->panelCraneIm = image("Im");
        panel->panelCraneRot = image("Dial");
        panel->panelArrowPos1 = image("Marker1");
        panel->panelArrowPos2 = image("Marker2");
        panel->panelCraneImage = image("Icon1");
        panel->panelCraneBot = image("Icon2");
        panel->textRotation = text("Rot");
        panel->textPosition1 = text("Pos1");
        panel->textPosition2 = text("Pos2");
        panel->textStartCrane = text("Mode");
        panel->speesRotation = 20;
        panel->speesArrowPos1 = 30;
        panel->speesArrowPos2 = 30;
        panel->arrowPos1 = 208.3227f;
        panel->arrowPos2 = 23.9f;

        SceneObject& carObj = e.createObject("Car");
        engineSound = &carObj.addComponent<SoundEmitter>();
        car = &carObj.addComponent<CarControllerCrane>();
        car->audioSourceCar = engineSound;
        car->setEnabled(false);  // the switchboard starts it; here only its sound is used

        board = &e.createObject("Board").addComponent<ONOFFTruckCrane>();
        board->keyControllerScript = keys;

        SceneObject& craneObj = e.createObject("Crane");
        crane = &craneObj.addComponent<CraneController>();
        SceneObject& upper = craneObj.createChild("Upper");
        SceneObject& boom = upper.createChild("Boom");
        boom.node().setLocalPosition({0, 2, 0});
        SceneObject& head = boom.createChild("Head");
        head.node().setLocalPosition({0, 0, 6});
        headBody = &head.addComponent<PhysicsBody>();
        headBody->isKinematic = true;
        for (int i = 0; i < 4; ++i) {
            SceneObject& s = boom.createChild("Section" + std::to_string(i));
            crane->arrowFor.push_back(&s.node());
        }
        crane->forArrow_0 = {0, 0, 1};
        crane->forArrow_1 = {0, 0, 2};
        crane->forArrow_2 = {0, 0, 3};
        crane->forArrow_3 = {0, 0, 4};
        crane->speedArrowFor = 1;
        crane->rotationCrane = &upper.node();
        crane->speedRotationCrane = 20;
        crane->arrow0 = &boom.node();
        crane->minValueArrow0 = 0;
        crane->maxValueArrow0 = 60;
        crane->speedArrow0 = 10;

        SceneObject& home = head.createChild("HookHome");
        home.node().setLocalPosition({0, -1, 0});
        hook = &e.createObject("Hook");
        hook->tag = "Hook";
        hook->node().setPosition(home.node().position());
        hookBody = &hook->addComponent<PhysicsBody>();
        hookBody->isKinematic = true;
        hookBody->mass = 20;
        hook->addComponent<SphereCollider>().radius = 0.2f;
        hookScript = &hook->addComponent<HookCrane>();
        hookScript->craneControllerScript = crane;
        crane->hook = hook;
        crane->hookCraneScript = hookScript;
        crane->onHookPoint = &home.node();
        crane->arrowToHook = headBody;
        crane->speedHoock = 1;
        crane->limitHook = 0.1f;
        dopCable = &craneObj.createChild("DopCable");
        crane->dopCable = dopCable;

        const char* corners[4] = {"FL", "FR", "BL", "BR"};
        Node** racks[4] = {&crane->rackFL, &crane->rackFR, &crane->rackBL, &crane->rackBR};
        Node** supports[4] = {&crane->supportFL, &crane->supportFR, &crane->supportBL, &crane->supportBR};
        for (int i = 0; i < 4; ++i) {
            *racks[i] = &craneObj.createChild(std::string("Rack") + corners[i]).node();
            *supports[i] = &craneObj.createChild(std::string("Support") + corners[i]).node();
        }
        crane->uPRackFL = crane->uPRackFR = crane->uPRackBL = crane->uPRackBR = {0, 1, 0};
        crane->downRackFL = crane->downRackFR = crane->downRackBL = crane->downRackBR = {0, -1, 0};
        crane->forSupportFL = crane->forSupportFR = crane->forSupportBL = crane->forSupportBR = {1, 0, 0};
        crane->backSupportFL = crane->backSupportFR = crane->backSupportBL = crane->backSupportBR = {-1, 0, 0};
        crane->speedRack = 1;
        crane->speedSupport = 1;

        LineStrip** lines[5] = {&crane->cableArrow1, &crane->cableHook1, &crane->cableHook2, &crane->cableHook3,
                                &crane->cableHook4};
        for (int i = 0; i < 5; ++i) *lines[i] = &craneObj.createChild("Cable" + std::to_string(i)).addComponent<LineStrip>();
        Node** points[10] = {&crane->pointCable_1A, &crane->pointCable_2A, &crane->pointHook1A, &crane->pointHook2A,
                             &crane->pointHook1B,   &crane->pointHook2B,   &crane->pointHook1C, &crane->pointHook2C,
                             &crane->pointHook1D,   &crane->pointHook2D};
        for (int i = 0; i < 10; ++i) {
            SceneObject& p = (i % 2 ? *hook : head).createChild("Point" + std::to_string(i));
            p.node().setLocalPosition({0.1f * i, 0, 0});
            *points[i] = &p.node();
        }

        crane->keyControllerScript = keys;
        crane->oNOFFTruckCraneScripr = board;
        crane->InfoPanelCraneScript = panel;
        crane->carControllerCraneScript = car;
        w.frames(1);  // set-up
    }

    void bindKeys() {
        keys->rotationCraneLeft = key::letter('q');
        keys->rotationCraneRight = key::letter('e');
        keys->arrowUp = key::letter('r');
        keys->arrowDown = key::letter('f');
        keys->arrowForward_A = key::letter('t');
        keys->arrowBack_B = key::letter('g');
        keys->arrow_AB = key::LeftShift;
        keys->hookUp_A = key::letter('y');
        keys->hookDown_B = key::letter('h');
        keys->hook_AB = key::LeftControl;
        keys->onOffHook = key::letter('o');
        keys->cargoCapture = key::letter('c');
        keys->onOffCrane = key::letter('m');
        keys->supportsFL_A = key::Alpha0 + 1;
        keys->supportsFL_B = key::Alpha0 + 2;
        keys->supportsFL_AB = key::letter('z');
        keys->supportsBR_A = key::Alpha0 + 3;
        keys->supportsBR_B = key::Alpha0 + 4;
        keys->supportsBR_AB = key::letter('x');
        keys->supportsLiftFL_A = key::Alpha0 + 5;
        keys->supportsLiftFL_B = key::Alpha0 + 6;
        keys->supportsLiftFL_AB = key::letter('v');
    }

    InputState& in() { return w.engine->input(); }
    void down(int k) { in().keyDown(k); }
    void up(int k) { in().keyUp(k); }
    void frame() { w.frames(1, kDt); }
    void frames(int n) { w.frames(n, kDt); }
    // Presses a key for exactly one frame.
    void tap(int k) {
        down(k);
        frame();
        up(k);
    }
    void craneMode() { crane->onOffCrane_Bool = true; }
    void releaseByKey() {
        craneMode();
        tap(keys->onOffHook);
    }
    int count(SceneObject& o, auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return static_cast<int>(o.getComponents<T>().size());
    }

    TestWorld w;
    KeyController* keys = nullptr;
    InfoPanelCrane* panel = nullptr;
    CarControllerCrane* car = nullptr;
    SoundEmitter* engineSound = nullptr;
    ONOFFTruckCrane* board = nullptr;
    CraneController* crane = nullptr;
    PhysicsBody* headBody = nullptr;
    SceneObject* hook = nullptr;
    PhysicsBody* hookBody = nullptr;
    HookCrane* hookScript = nullptr;
    SceneObject* dopCable = nullptr;
};

}  // namespace cy::test
