// What the renderer draws: meshes built from primitives, lights, cameras and
// line strips. Plain components; the renderer reads them every frame.
#pragma once

#include <string>
#include <vector>

#include "platform/core/material.h"
#include "platform/core/reflect.h"

namespace cy {

class Engine;

enum class Shape { Box = 0, Cylinder = 1, Sphere = 2, Capsule = 3, Wedge = 4, Plane = 5 };

// A primitive mesh in the object's space: `size` is its extent (a cylinder's
// axis is y; a wedge slopes down towards +z), `offset` moves it off the pivot.
// With `model` set it draws that model's node instead (assets/models/<model>.glb;
// node "" is the whole model) and `size` scales it.
class MeshRenderer : public Component {
public:
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};
    Vec3 offset;
    Quat turn;                    // extra rotation of the mesh, Euler degrees in files
    Material* material = nullptr; // none: plain grey
    bool castShadows = true;
    std::string model;
    std::string node;

    template <class B> static void describe(B& t) {
        t.field("shape", &MeshRenderer::shape)
            .field("model", &MeshRenderer::model)
            .field("node", &MeshRenderer::node)
            .field("size", &MeshRenderer::size, {.unit = "m"})
            .field("offset", &MeshRenderer::offset, {.unit = "m"})
            .field("turn", &MeshRenderer::turn)
            .field("material", &MeshRenderer::material)
            .field("castShadows", &MeshRenderer::castShadows);
    }
};

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
public:
    LightType lightType = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;       // m
    float spotAngle = 40;   // degrees
    bool shadows = false;

    template <class B> static void describe(B& t) {
        t.field("lightType", &Light::lightType)
            .field("color", &Light::color)
            .field("intensity", &Light::intensity, {.min = 0, .max = 100})
            .field("range", &Light::range, {.unit = "m"})
            .field("spotAngle", &Light::spotAngle, {.unit = "degrees", .min = 1, .max = 179})
            .field("shadows", &Light::shadows);
    }
};

// The enabled camera with the highest depth renders.
class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f, farClip = 1000;
    int depth = 0;
    Color clearColor = Color::bytes(120, 170, 220);

    template <class B> static void describe(B& t) {
        t.field("fieldOfView", &Camera::fieldOfView, {.unit = "degrees", .min = 1, .max = 179})
            .field("nearClip", &Camera::nearClip, {.unit = "m"})
            .field("farClip", &Camera::farClip, {.unit = "m"})
            .field("depth", &Camera::depth)
            .field("clearColor", &Camera::clearColor);
    }
};

// A side mirror: what its node sees, drawn small at a top corner of the screen
// (below the banner's strip and the level's top line) and flipped left to
// right as a mirror shows it. Only on the medium and high presets.
class MirrorView : public Component {
public:
    float fieldOfView = 30;  // vertical, degrees
    float farClip = 250;     // m
    bool rightSide = false;  // the top right corner, else the top left
    Vec2 offset{30, 180};    // reference px in from that corner, below the level's top line and the pause button
    Vec2 size{230, 110};     // reference px

    template <class B> static void describe(B& t) {
        t.field("fieldOfView", &MirrorView::fieldOfView, {.unit = "degrees", .min = 1, .max = 179})
            .field("farClip", &MirrorView::farClip, {.unit = "m"})
            .field("rightSide", &MirrorView::rightSide)
            .field("offset", &MirrorView::offset, {.unit = "px"})
            .field("size", &MirrorView::size, {.unit = "px"});
    }
};

// A polyline: cables, ropes, slings.
class LineStrip : public Component {
public:
    int positionCount = 2;
    std::vector<Vec3> points;       // world space unless useWorldSpace is false
    float startWidth = 0.05f, endWidth = 0.05f;  // m
    float widthMultiplier = 1;  // scales both widths
    Color color = Color::bytes(30, 30, 30);
    Material* material = nullptr;
    bool useWorldSpace = true;

    void setPosition(int i, Vec3 p) {
        if (i < 0) return;
        if (static_cast<int>(points.size()) <= i) points.resize(i + 1);
        points[i] = p;
    }
    void setPositionCount(int n) {
        positionCount = n < 0 ? 0 : n;
        points.resize(positionCount);
    }

    template <class B> static void describe(B& t) {
        t.field("positionCount", &LineStrip::positionCount, {.min = 0, .max = 4096})
            .field("points", &LineStrip::points)
            .field("startWidth", &LineStrip::startWidth, {.unit = "m"})
            .field("endWidth", &LineStrip::endWidth, {.unit = "m"})
            .field("widthMultiplier", &LineStrip::widthMultiplier, {.min = 0, .max = 100})
            .field("color", &LineStrip::color)
            .field("material", &LineStrip::material)
            .field("useWorldSpace", &LineStrip::useWorldSpace);
    }
};

// The camera that renders: the enabled one of highest depth; null for none.
Camera* renderingCamera(Engine& e);

void registerRenderTypes();

}  // namespace cy
