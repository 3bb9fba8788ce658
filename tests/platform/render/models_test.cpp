// The committed models: each loads, keeps to its triangle budget, and has every
// node that a shipped scene or prefab binds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "platform/core/scene.h"
#include "platform/render/model.h"
#include "tests/platform/render/glb_fixture.h"

namespace cy {
namespace {

namespace fs = std::filesystem;
// The build must define this macro as a path string; the tests look for models, prefabs and scenes
// in folders below it.
const fs::path kAssets = CY_SOURCE_ASSETS;

// A machine stays within a phone's budget; a prop is placed many times, so far less.
int budget(const std::string& model) {
    // A model not listed here gets the larger machine budget, so a new prop must be added by its
    // file name, without the extension, to be held to 3000.
    static const std::set<std::string> props = {"cone", "barrier", "pallet", "crate", "fence", "container", "bollard",
                                                 "pallet_rack", "loading_dock", "hay_bales", "office_block"};
    return props.count(model) ? 3000 : 15000;
}

// Every (model, node) a MeshRenderer in these files names.
void collectBindings(const Json& j, std::map<std::string, std::set<std::string>>& out) {
    if (j.is_object()) {
        // A renderer that names a model but no node is recorded with an empty node name, which
        // stands for the whole model.
        if (j.value("type", "") == "MeshRenderer" && j.contains("model") && j["model"].is_string())
            out[j["model"].get<std::string>()].insert(j.value("node", ""));
        // The search goes on into every value, even below a match, so renderers are found however
        // deep their objects are nested.
        for (auto& [k, v] : j.items()) collectBindings(v, out);
    } else if (j.is_array()) {
        for (const auto& v : j) collectBindings(v, out);
    }
}

TEST(Models, EveryCommittedModelLoadsWithinItsBudget) {
    // Counted so that an empty models folder fails the test instead of passing with nothing
    // checked.
    int count = 0;
    for (const auto& f : fs::directory_iterator(kAssets / "models")) {
        if (f.path().extension() != ".glb") continue;
        std::string name = f.path().stem().string();
        ModelAsset m = loadModel(f.path(), name);
        ++count;
        EXPECT_GT(m.triangles, 0) << name;
        EXPECT_LE(m.triangles, budget(name)) << name;
        // The empty name asks for the whole model, so the vertex checks below cover it in one
        // pass.
        const ModelNode* whole = m.node("");
        ASSERT_NE(whole, nullptr) << name;
        for (const auto& v : whole->mesh.vertices) {
            ASSERT_TRUE(std::isfinite(v.px) && std::isfinite(v.py) && std::isfinite(v.pz)) << name;
            // This is the squared length, which needs no root: within 0.001 of 1 means a length
            // within about 0.0005 of 1.
            ASSERT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-3f) << name;
        }
        std::printf("model %s: %d triangles, %zu nodes\n", name.c_str(), m.triangles, m.nodes.size() - 1);
    }
    EXPECT_GT(count, 0);
}

// The models whose surfaces sample images the scripts paint, and the images each has.
TEST(Models, TexturedModelsCarrySaneImages) {
    // The counts are exact, so a model that gains or loses an image needs its number changed here.
    const std::map<std::string, int> textured = {{"wheel", 1}, {"container", 2}, {"crate", 2}, {"pallet", 3}, {"site", 4}, {"cone", 2}, {"barrier", 1},
                                              {"tower_crane", 1}, {"office_block", 2}, {"pallet_rack", 2}, {"loading_dock", 2}, {"hay_bales", 2}};
    for (const auto& [name, images] : textured) {
        ModelAsset m = loadModel(kAssets / "models" / (name + ".glb"), name);
        EXPECT_EQ(static_cast<int>(m.images.size()), images) << name;
        for (const gl::Image& img : m.images) {
            EXPECT_TRUE(img.width == 256 || img.width == 512) << name << " " << img.width;
            EXPECT_EQ(img.width, img.height) << name;
            EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width) * img.height * 4) << name;
        }
        int mapped = 0;
        for (const auto& [node, n] : m.nodes) {
            // Running end of the surfaces seen so far. Surfaces of 6, 12 and 3 indices must start
            // at 0, 6 and 18 and end at 21, so no index is drawn twice or left out.
            int covered = 0;
            for (const ModelSurface& s : n.surfaces) {
                EXPECT_EQ(s.firstIndex, covered) << name << "/" << node << ": surfaces follow each other";
                covered += s.indexCount;
                mapped += s.maps.any();
                // A negative index means the surface has no such map, so only the upper bound is
                // checked.
                for (int i : {s.maps.baseColor, s.maps.normal, s.maps.metalRough, s.maps.emissive})
                    EXPECT_LT(i, static_cast<int>(m.images.size())) << name;
                // Surfaces without a normal map need no tangents. The skip comes after the
                // counting above, so they still take their place in the index run.
                if (s.maps.normal < 0) continue;
                // Normal-mapped: each corner has a unit tangent square to its normal.
                for (int k = s.firstIndex; k < s.firstIndex + s.indexCount; ++k) {
                    const gl::ColorVertex& v = n.mesh.vertices[n.mesh.indices[k]];
                    ASSERT_NEAR(v.tx * v.tx + v.ty * v.ty + v.tz * v.tz, 1.0f, 1e-3f) << name << "/" << node;
                    ASSERT_NEAR(v.tx * v.nx + v.ty * v.ny + v.tz * v.nz, 0.0f, 1e-3f) << name << "/" << node;
                    // The fourth component only gives the side the bitangent lies on, so it is
                    // compared exactly, as plus or minus one.
                    ASSERT_EQ(std::fabs(v.tw), 1.0f) << name << "/" << node;
                }
            }
            EXPECT_EQ(covered, static_cast<int>(n.mesh.indices.size())) << name << "/" << node;
        }
        // Catches a model that carries images which none of its surfaces sample.
        EXPECT_GT(mapped, 0) << name;
    }
}

TEST(Models, EveryBoundNodeExists) {
    // Bindings from all the files are merged first, so each model is loaded once however many
    // scenes and prefabs use it.
    std::map<std::string, std::set<std::string>> bindings;
    for (const char* dir : {"prefabs", "scenes"})
        for (const auto& f : fs::directory_iterator(kAssets / dir))
            if (f.path().extension() == ".json") collectBindings(SceneLoader::parseFile(f.path(), f.path().string()), bindings);
    for (const auto& [model, nodes] : bindings) {
        fs::path file = kAssets / "models" / (model + ".glb");
        ASSERT_TRUE(fs::is_regular_file(file)) << "no model file for \"" << model << "\"";
        ModelAsset m = loadModel(file, model);
        for (const auto& n : nodes) EXPECT_NE(m.node(n), nullptr) << model << " has no node \"" << n << "\"";
    }
}

// The covered trailer's covers hang from their hinge lines, and the open angles of its prefab,
// turned the way the covers component turns them, lift each one up and outwards, away from
// the load space.
TEST(Models, TheCoveredTrailersCoversLiftOutwardsOnTheirHinges) {
    ModelAsset m = loadModel(kAssets / "models" / "covered_trailer.glb", "covered_trailer");
    Json prefab = SceneLoader::parseFile(kAssets / "prefabs" / "covered_trailer.json", "covered_trailer.json");
    Json covers;
    // If no component matches, covers stays null and the assertion below stops the test before any
    // angle is read.
    for (const auto& c : prefab["root"]["components"])
        if (c.value("type", "") == "Trailer2") covers = c;
    ASSERT_TRUE(covers.is_object());
    struct Cover { const char* node; const char* angle; float sign; Vec3 axis; Vec3 outward; };
    // The angle names are keys in the prefab and must match its spelling letter for letter. A key
    // that is not found reads as 0, which leaves the cover where it hangs and fails both swing
    // checks.
    for (const Cover& c : {Cover{"CoverLeft", "angelFB_coverLeft", -1, Vec3::forward(), {-1, 0, 0}},
                           Cover{"CoverRight", "angelFB_coverRight", 1, Vec3::forward(), {1, 0, 0}},
                           Cover{"CoverBack", "angelFB_coverBack", -1, Vec3::left(), {0, 0, -1}}}) {
        const ModelNode* n = m.node(c.node);
        ASSERT_NE(n, nullptr) << c.node;
        // The node's origin is its hinge line, so a cover that hangs properly has its bounds below
        // y = 0, give or take 5 cm.
        EXPECT_LE(n->boundsMax.y, 0.05f) << c.node << " reaches above its hinge";
        EXPECT_LT(n->boundsMin.y, -2.0f) << c.node << " is not a whole wall";
        // The middle of the bottom edge, the part that travels furthest when the cover swings.
        Vec3 bottom{(n->boundsMin.x + n->boundsMax.x) / 2, n->boundsMin.y, (n->boundsMin.z + n->boundsMax.z) / 2};
        // Turning the point about the origin is enough, as the hinge lies there. For the left
        // cover, a point 2.2 m straight below the hinge turned by -90 degrees about forward goes
        // from (0, -2.2, 0) to (-2.2, 0, 0): 2.2 m outwards and 2.2 m up.
        Vec3 open = Quat::angleAxis(c.sign * covers.value(c.angle, 0.0f), c.axis) * bottom;
        EXPECT_GT(dot(open - bottom, c.outward), 1.5f) << c.node << " swings into the body";
        EXPECT_GT(open.y - bottom.y, 1.5f) << c.node << " does not lift";
    }
}

TEST(Models, FaultyFilesAreRefusedWithTheirName) {
    fs::path dir = fs::temp_directory_path() / "cy_models_test";
    fs::create_directories(dir);
    struct Case { const char* file; std::string bytes; };
    // The length 12 is given because the bytes hold zeros, which would otherwise end the string
    // early. They make a bare header that claims 255 bytes where only 12 exist.
    for (const Case& c : {Case{"empty.glb", ""}, Case{"text.glb", "not a model"},
                          Case{"short.glb", std::string("glTF\x02\0\0\0\xff\0\0\0", 12)}}) {
        fs::path p = dir / c.file;
        FILE* f = std::fopen(p.string().c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        try {
            loadModel(p, "x");
            // Reached only when nothing was thrown. An exception of a type not derived from
            // runtime_error is not caught here and fails the test too.
            ADD_FAILURE() << c.file << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
        }
    }
    // Images that cannot be drawn: cut short, kept outside the file, or not there.
    std::string png = test::pngOf(4, [](int, int) { return test::Rgba{255, 255, 255, 255}; });
    // The leading "!" makes the writer keep only the first 40 bytes of the picture, the path makes
    // it store a reference in place of pixels, and lostImage points the texture at image 100 when
    // the file has only image 0.
    for (const test::Quad& q : {test::Quad{"Cut", "!" + png}, test::Quad{"Outside", "", "", false, "wood.png"},
                                test::Quad{.name = "Lost", .baseColor = png, .lostImage = true}}) {
        fs::path p = dir / (q.name + ".glb");
        test::GlbWriter::save(p, test::GlbWriter().write({q}));
        try {
            loadModel(p, "x");
            ADD_FAILURE() << q.name << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(p.filename().string()), std::string::npos) << e.what();
            // The message must also speak of the image, which shows that the picture caused the
            // refusal and not some other fault in the fixture.
            EXPECT_NE(std::string(e.what()).find("image"), std::string::npos) << e.what();
        }
    }
    std::vector<std::string> warnings;
    ModelLibrary lib(dir, [&](const std::string& w) { warnings.push_back(w); });
    // Unlike loadModel, the library answers a bad name with null and a warning, so one faulty name
    // does not throw.
    EXPECT_EQ(lib.get("../escape"), nullptr);
    EXPECT_EQ(lib.get("missing"), nullptr);
    EXPECT_EQ(lib.get("missing"), nullptr);  // remembered: one warning per name
    // One warning for the name that leaves the folder and one for the two requests for the missing
    // model.
    EXPECT_EQ(warnings.size(), 2u);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cy
