// The pile of boxes both physics benches drop: through our layer and through plain
// Bullet set up alike. Each returns the wall time of the steps in seconds.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/game.h"
#include "platform/physics/physics.h"
#include "platform/store/prefs_store.h"

namespace pile {

// 8 × 8 × 4 gives 256 boxes, and 150 steps of 0.02 s cover 3 simulated seconds.
constexpr int kSide = 8, kLayers = 4, kSteps = 150;
constexpr float kDt = 0.02f;

// Splits the index into column, row and layer: i = 75 gives x 3, z 1, y 1, so the centre is (-1.2,
// 1.7, -3.6). Unit boxes start 0.2 apart sideways and 0.1 apart vertically, touching nothing.
inline cy::Vec3 boxAt(int i) {
    int x = i % kSide, z = (i / kSide) % kSide, y = i / (kSide * kSide);
    return {x * 1.2f - kSide * 0.6f, 0.6f + y * 1.1f, z * 1.2f - kSide * 0.6f};
}

inline double ourLayer() {
    // Declared before the engine so that it outlives it: the config carries only a raw pointer.
    auto store = cy::PrefsStore::inMemory();
    cy::registerAllTypes();
    cy::EngineConfig c;
    c.store = store.get();
    cy::Engine e(std::move(c));
    auto* world = e.addSystem(std::make_unique<cy::PhysicsWorld>(e));
    cy::SceneObject& g = e.createObject("Ground");
    g.node().setPosition({0, -0.5f, 0});
    g.addComponent<cy::BoxCollider>().size = {100, 1, 100};
    for (int i = 0; i < kSide * kSide * kLayers; ++i) {
        cy::SceneObject& o = e.createObject("Box");
        o.node().setPosition(boxAt(i));
        o.addComponent<cy::PhysicsBody>().mass = 10;
        o.addComponent<cy::BoxCollider>();
    }
    // Called before the clock starts, so its cost stays out of the result.
    world->sync();
    auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) world->fixedStep(kDt);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double plainBullet() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 12;
    // Bullet takes half extents, so these match the 100 × 1 × 100 ground and unit boxes.
    btBoxShape groundShape(btVector3(50, 0.5f, 50)), boxShape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &groundShape);
        // Bullet multiplies the two bodies' frictions, so each contact gets 0.6.
        info.m_friction = std::sqrt(0.6f);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(bodies.back().get());
    }
    btVector3 inertia;
    boxShape.calculateLocalInertia(10, inertia);
    for (int i = 0; i < kSide * kSide * kLayers; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(10, nullptr, &boxShape, inertia);
        info.m_friction = std::sqrt(0.6f);
        auto b = std::make_unique<btRigidBody>(info);
        cy::Vec3 p = boxAt(i);
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        b->setSleepingThresholds(0.05f, 0.05f);
        b->setCcdMotionThreshold(0.5f);
        b->setCcdSweptSphereRadius(0.4f);
        // Bullet scales velocity by (1 - damping)^dt, so spin decays by exp(-0.05 * dt), about
        // 0.999 per step.
        b->setDamping(0, 1 - std::exp(-0.05f));
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }
    auto t0 = std::chrono::steady_clock::now();
    // Zero substeps makes Bullet advance exactly one step of kDt per call, with no time
    // accumulator.
    for (int s = 0; s < kSteps; ++s) world.stepSimulation(kDt, 0, kDt);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The world holds raw pointers and is destroyed after the bodies, so they must be taken out
    // first.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    return t;
}

}  // namespace pile
