// A headless engine with the physics system, and small builders for bodies.
#pragma once

#include <gtest/gtest.h>

#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

namespace cy::test {

class PhysicsTest : public ::testing::Test {
protected:
    // The engine takes ownership of the system; physics is just a pointer to it, valid while w
    // lives.
    PhysicsTest() { physics = w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine)); }

    Engine& engine() { return *w.engine; }
    SceneObject& object(const std::string& name, Vec3 pos, SceneObject* parent = nullptr) {
        SceneObject& o = parent ? parent->createChild(name) : engine().createObject(name);
        // The position is relative to the parent, so only for an object without one is it a world
        // position.
        o.node().setLocalPosition(pos);
        return o;
    }
    template <class T> T& add(SceneObject& o) {
        return o.addComponent<T>();
    }
    BoxCollider& box(SceneObject& o, Vec3 size) {
        auto& b = add<BoxCollider>(o);
        b.size = size;
        return b;
    }
    // A 100 x 100 m slab whose top is at y = 0.
    SceneObject& ground() {
        // Centred at -0.5 and 1 m thick, so the top is at -0.5 + 0.5 = 0.
        SceneObject& g = object("Ground", {0, -0.5f, 0});
        box(g, {100, 1, 100});
        return g;
    }
    PhysicsBody& body(SceneObject& o, float mass) {
        // The body is added without a collider; tests add a shape themselves, for instance with
        // box().
        auto& b = add<PhysicsBody>(o);
        b.mass = mass;
        return b;
    }
    void run(float seconds) { w.run(seconds); }
    SceneObject* find(const std::string& path) { return engine().find(path); }

    TestWorld w;
    PhysicsWorld* physics = nullptr;
};

}  // namespace cy::test
