#include "tests/physics/machines.h"
namespace cy::test {
TEST_F(Machines, ZZDebug) {
    SceneObject* tr = e().find("Trailer");
    if (getenv("MOVE")) tr->node().setPosition({-36, 0.05f, -60});
    for (int k = 0; k < 40; ++k) {
        run(0.2f);
        Vec3 p = machine(1).node().position();
        std::printf("t %.1f truck %.3f %.3f %.3f v %.3f trailer %.3f %.3f %.3f sleep %d |", k * 0.2f, p.x, p.y, p.z, body(1).velocity().magnitude(), tr->node().position().x, tr->node().position().y, tr->node().position().z, body(1).isSleeping());
        for (auto& w : controller(1).wheels) std::printf(" %.0f/%.0f/b%.0f/m%.0f", w.wheel->groundHit().force, w.wheel->rpm(), w.wheel->brakeTorque, w.wheel->motorTorque);
        for (const char* nm : {"Trailer/WheelColliders/A1L", "Trailer/WheelColliders/A2L"}) if (auto* w = e().find(nm)->getComponent<PhysicsWheel>()) std::printf(" T%.0f/%.1f/b%.0f/m%.2f/s%.3f", w->groundHit().force, w->rpm(), w->brakeTorque, w->motorTorque, w->groundHit().forwardSlip);
        std::printf("\n");
    }
}
}
