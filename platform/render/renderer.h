// Renderer: draws the running scene with OpenGL 3.3 core (shaders kept within
// GLSL ES 3.0). An engine system: render() runs at the frame's render step and
// draws into the current target. Needs a current GL context when made.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/gl_math.h"
#include "platform/render/model.h"
#include "platform/render/render_components.h"
#include "platform/render/shaders.h"
#include "platform/render/warm_up.h"

namespace cy {

// The look of a scene: sun, ambient light and fog, from its "environment"
// object (a directional Light in the scene wins over the sun keys).
struct Environment {
    Vec3 sunDirection = Vec3{0.35f, -0.8f, 0.45f}.normalized();  // the way the light travels
    Color sunColor = Color::bytes(255, 246, 228);
    float sunIntensity = 1.1f;
    Color ambientColor = Color::bytes(150, 165, 185);  // from the sky
    Color groundColor = Color::bytes(95, 90, 82);      // bounced from below
    bool fog = true;
    Color fogColor = Color::clear();  // clear: the sky's horizon colour
    float fogDensity = 0.004f;        // per metre, squared exponential
    bool shadows = true;
    float shadowDistance = 60;        // m around the camera
    float exposure = 1;

    // Unknown keys or bad values are reported through `warn` and keep the default.
    static Environment fromJson(const Json& j, const std::function<void(const std::string&)>& warn);
};

// What the quality presets change. A software rasteriser pays for every pixel
// and sample: there presets 1 and 2 draw the scene at three quarters of the
// resolution (preset 0 at five eighths), with no multisampling and a 1024 shadow map.
// The low preset lights each pixel with at most four point or spot lights.
struct QualitySettings {
    float resolutionScale;
    int msaaSamples;
    int shadowMapSize;  // 0: no shadows
    int maxLights = 8;  // point and spot lights, the nearest first
    static QualitySettings forLevel(int level, bool softwareGL = false);
};

class Renderer : public EngineSystem {
public:
    explicit Renderer(Engine& engine);
    ~Renderer() override;
    // Starts reading the running scene's models and painting its textures on a
    // thread, for the first frame to take: call it before making the GL context.
    static void prefetch(Engine& engine);

    // Where render() draws: a framebuffer (0: the window's) of this size in pixels.
    void setTarget(unsigned framebuffer, int width, int height);
    unsigned targetFramebuffer() const { return target_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void render() override;
    // Draws every model as the box of its bounds: the look before the models, for
    // measuring what they cost.
    void setModelsAsBoxes(bool on) { modelsAsBoxes_ = on; }
    void sceneLoaded(Scene& s) override;
    // Frees every GL object while the context is still current; from then on
    // render() draws nothing (the window closes before the engine goes).
    void releaseGL();

    // A built-in texture by name (the UI draws images with it too); 0 for unknown.
    unsigned texture(const std::string& name);
    // Model images uploaded so far (each once, shared by every instance).
    std::size_t modelTextureCount() const { return modelTextures_.size(); }

    struct Stats {
        int meshes = 0, culled = 0, lines = 0, lights = 0, drawCalls = 0;
        int shadowCasters = 0, shadowCulled = 0;  // drawn into the shadow map, left out of its box
        int triangles = 0, shadowTriangles = 0;   // of the meshes in the views, in the shadow map
        bool shadows = false;
        // ms per stage, filled only with stage timing on.
        float prepareMs = 0, shadowMs = 0, sceneMs = 0, presentMs = 0;
    };
    const Stats& stats() const { return stats_; }
    // Waits for the GL after each stage so its time can be told apart (benchmarks
    // only: the waits cost the overlap of CPU and rasteriser).
    void setStageTiming(bool on) { stageTiming_ = on; }
    // Batches drawn from their first instance on where the GL can (the default), or,
    // off, with every mesh's instance arrays moved to each batch; the pictures match.
    void setBaseInstance(bool on);
    // Lit variants sharing one vertex stage where the GL can (the default), or,
    // off, each linked whole; the pictures match.
    void setSeparateStages(bool on);
    // On a software GL, which builds each kind of draw's shaders when it is first
    // drawn, the next frame's kinds, and each new scene's first frame's, are built
    // on a second core as well (warm_up.h).
    void setWarmUp(bool on);

private:
    // The textures a model surface samples (0: none of that kind).
    struct Maps { unsigned base = 0, normal = 0, metalRough = 0, emissive = 0; float normalScale = 1;
                  bool operator==(const Maps&) const = default; };
    // A run of a mesh's indices drawn with one set of maps.
    struct Part { int first = 0, count = 0; Maps maps; };
    // A model mesh keeps its bounding sphere (engine space, its own frame) and, when
    // its surfaces sample textures, one part per surface.
    // `far` is the node's stand-in for far off, when the model has one.
    struct Mesh { unsigned vao = 0, vbo = 0, ibo = 0; int count = 0; Vec3 center, extent; float radius = 0;
                  const Material* material = nullptr; std::vector<Part> parts; const Mesh* far = nullptr; };
    static constexpr const char* kFarSuffix = "_far";
    // `center` and `radius` bound the item in GL space; a ground slab casts no shadow.
    // `shadowMesh` is what the shadow map draws (a small primitive's fewer-faced mesh).
    struct Item { const MeshRenderer* mr; gl::Mat4 model; float dist; bool blend; bool inView;
                  const Material* material; const Mesh* mesh; const Mesh* shadowMesh; Vec3 center; float radius; bool ground; };
    struct LitProgram;
    struct Pass;
    // Items of one mesh (and material) drawn with one instanced call.
    struct Batch { const Mesh* mesh; const Material* material; int first, count; };
    struct Instance { float model[16]; float normal[9]; };

    const Mesh& mesh(Shape shape, Vec3 size, float& capsuleYScale, bool coarse = false);
    const Mesh* modelMesh(const MeshRenderer& mr);
    const Mesh* modelMesh(const std::string& model, const std::string& node);
    Pass& freshPass(int slot);
    void upload(Mesh& m, const void* vertices, std::size_t bytes, const std::vector<std::uint32_t>& indices);
    gl::Mat4 worldMatrix(const SceneObject& o);
    void ensureTargets(int w, int h, int samples);
    void ensureShadowMap(int size);
    void setUpPass(Pass& pass);
    void collect(Pass& pass);
    void chooseDetail(const Pass& pass, Item& item, const MeshRenderer* primitive);
    void drawShadows(Pass& pass);
    bool shadesView(const Pass& pass, const Item& item);
    void drawSky(Pass& pass);
    void drawScene(Pass& pass);
    void drawItems(Pass& pass, bool blended);
    void batchItems(const Pass& pass, bool blended);
    void drawLines(Pass& pass);
    void drawMirrors(const Pass& main, int w, int h);
    void copyScene(float x, float y, float w, float h);
    static void frustumOf(Pass& p);
    static void aim(Pass& p, const gl::Mat4& pose, float fov, float aspect, float nearClip, float farClip);
    void useMaterial(const Material* m, Color tint);
    void useLit(unsigned features, const Material* m);
    std::uint8_t textureKind(unsigned id);
    WarmDraw litKind(unsigned features, const Material* m, const Maps* maps, bool blended);
    WarmDraw skyKind();
    void reached(const WarmDraw& kind);
    void startWarmUp(const Pass& pass);
    static bool mapped(const Maps& maps);
    static unsigned partFeatures(const Maps& maps);
    std::unique_ptr<LitProgram> makeLit(unsigned features);
    void separateStagesFailed(const std::string& why);
    void uploadFrame(const Pass& pass);
    static unsigned passFeatures(const Pass& pass);
    void useMaps(const Maps& maps);
    void drawBatch(unsigned features, const Mesh& mesh, const Material* material, int instances, bool blended);
    unsigned modelTexture(const ModelAsset& asset, int image);
    void makeBatches(std::vector<const Item*>& order, bool anyOrder, bool forShadow);
    void uploadInstances(const std::vector<const Item*>& order);
    void bindInstances(const Mesh& m, int first);
    void pointInstances(std::size_t base, unsigned buffer);
    void drawInstances(int count, std::size_t indexOffset, int instances);

    Engine& engine_;
    unsigned target_ = 0;
    int width_ = 1280, height_ = 720;
    Stats stats_;

    static constexpr unsigned kFrameBinding = 0;  // the Frame block's binding point
    std::array<std::unique_ptr<LitProgram>, gl::kLitVariants> lit_;  // by feature bits
    unsigned litVertexStage_ = 0;                                   // what they share; 0: linked whole
    const LitProgram* current_ = nullptr;                           // in use now
    const Material* currentMaterial_ = nullptr;                     // whose uniforms it holds
    bool materialSet_ = false;
    std::vector<unsigned> frameBuffers_;  // a Frame block per pass
    unsigned skyProgram_ = 0, depthProgram_ = 0, emptyVao_ = 0;
    int skyInvVP_ = -1, skyZenith_ = -1, skyHorizon_ = -1, skyGround_ = -1, skySunDir_ = -1, skySunColor_ = -1;
    int skyClouds_ = -1, skyCloudsOn_ = -1, skyCloudUV_ = -1;
    int depthViewProj_ = -1;
    unsigned copyProgram_ = 0;
    int copySource_ = -1;
    unsigned instanceVbo_ = 0;         // this pass's model and normal matrices
    // Where the GL draws from a given instance on, each mesh's arrays point at the
    // start of instanceVbo_ once and for all; elsewhere they are moved for every batch.
    bool baseInstance_ = false, canBaseInstance_ = false;
    int firstInstance_ = 0;  // the bound batch's first item
    std::vector<Instance> instances_;  // kept between frames
    std::vector<Batch> batches_;
    std::vector<const Item*> grouped_;
    // Kept between frames, so a steady frame finds their room already there.
    std::vector<std::unique_ptr<Pass>> passes_;  // the main view's, then one per mirror
    std::vector<const Item*> order_;             // a pass's items in drawing order
    std::vector<int> batchOf_;
    std::vector<gl::ColorVertex> lineVertices_;
    std::vector<Vec3> linePoints_;
    std::vector<MirrorView*> mirrors_;
    std::map<int, Mesh> meshes_;  // shape, or a capsule's aspect bucket
    ModelLibrary models_;
    // A model's node; looked up by views of the names, so finding one builds no string.
    struct NodeKey { std::string model, node; };
    struct NodeLess {
        using is_transparent = void;
        template <class A, class B> bool operator()(const A& a, const B& b) const {
            return std::pair<std::string_view, std::string_view>(a.model, a.node) <
                   std::pair<std::string_view, std::string_view>(b.model, b.node);
        }
    };
    std::map<NodeKey, Mesh, NodeLess> modelMeshes_;  // an empty mesh for a missing one
    std::unordered_map<std::string, unsigned> textures_;
    std::map<std::pair<std::string, int>, unsigned> modelTextures_;  // (model, image): uploaded once
    Maps boundMaps_;                                                  // what units 2 to 5 hold now
    bool mapsBound_ = false;
    unsigned whiteTexture_ = 0;
    unsigned lineVao_ = 0, lineVbo_ = 0, lineInstanceVbo_ = 0;

    // Scene colour (multisampled when asked), resolved colour (a texture, which
    // the copy to the target samples), shadow map.
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    unsigned fbo_ = 0, colorTex_ = 0, depth_ = 0;
    int fboW_ = 0, fboH_ = 0, fboSamples_ = -1;
    unsigned shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;

    Environment env_;
    bool released_ = false;
    bool softwareGL_ = false;
    bool modelsAsBoxes_ = false;
    bool stageTiming_ = false;
    bool warmUpOn_ = false, warmUpNext_ = false;
    std::unique_ptr<ShaderWarmUp> warmUp_;
    std::unordered_map<unsigned, std::uint8_t> textureKinds_;  // for the warm-up, by texture
    bool lookingUpKinds_ = false;                               // only before the frame draws
    float scaleOverride_ = 0;  // graphics.render_scale from the settings; 0: the preset's
};

}  // namespace cy
