// Scene and prefab files: fields by name, references by path, and clear errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// One member for each kind of value these tests put in a file: numbers, text, vectors, colours,
// keys, references to objects and components, lists, materials and events. describe() ties each to
// the name used in JSON.
class Holder : public Component {
public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string word;
    Vec3 where;
    Color tint;
    KeyCode key;
    SceneObject* target = nullptr;
    TextLabel* label = nullptr;
    std::vector<SceneObject*> list;
    Material* paint = nullptr;
    SceneEvent onPoke;
    // Stays -1 until Poke runs. The tests pass 42, 3, 4 and 5, so a call that never happened can't
    // look like a right answer.
    int got = -1;
    void Poke(int v) { got = v; }
    template <class B> static void describe(B& t) {
        // The 0 to 100 range on count is what makes the "out of range" case fail with 1000.
        t.field("count", &Holder::count, {.min = 0, .max = 100})
            .field("speed", &Holder::speed, {.unit = "m/s"})
            .field("flag", &Holder::flag)
            .field("word", &Holder::word)
            .field("where", &Holder::where)
            .field("tint", &Holder::tint)
            .field("key", &Holder::key)
            .field("target", &Holder::target)
            .field("label", &Holder::label)
            .field("list", &Holder::list)
            .field("paint", &Holder::paint)
            .field("onPoke", &Holder::onPoke);
        // Registering the method is what lets "H/Holder.Poke" be found, both from a binding in a
        // file and from callOperation. Its int parameter is why a binding without an argument is
        // refused with "takes an integer".
        t.op("Poke", &Holder::Poke);
    }
};

class SceneFiles : public ::testing::Test {
protected:
    // Holder must be registered before a load that names it. The registry is global and outlives
    // the fixture, so add runs again with the same type and name before each test in the process.
    void SetUp() override { TypeRegistry::global().add<Holder>("Holder"); }
    // GoogleTest builds a new fixture for each test, so each starts with its own world; only the
    // type registry is shared between them.
    test::TestWorld w;
};

TEST_F(SceneFiles, FieldsAndReferencesResolve) {
    // H refers to "UI/Text" before UI appears in the file, so references can only be resolved once
    // all the objects exist. "./Kid" starts from H itself, while "UI" starts from the top of the
    // scene.
    ASSERT_TRUE(w.load("s", R"({
      // comments are allowed
      "materials": {"red": {"color": "#ff0000"}},
      "objects": [
        {"name": "H", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [{"type": "Holder",
          "count": 7, "speed": 2.5, "flag": true, "word": "hi", "where": [1, 2, 3], "tint": [0, 1, 0, 1],
          "key": "Space", "target": "UI/Text", "label": "UI/Text", "list": ["UI", "./Kid", null],
          "paint": "red", "onPoke": {"call": "H/Holder.Poke", "arg": 42}}],
         "children": [{"name": "Kid"}]},
        {"name": "UI", "children": [{"name": "Text", "components": [{"type": "TextLabel", "text": "x"}]}]}
      ]})"));
    auto* h = w.component<Holder>("H");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->count, 7);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->word, "hi");
    EXPECT_EQ(h->key.value, key::Space);
    EXPECT_EQ(h->target, w.find("UI/Text"));
    // The same path as target, but the field's type is TextLabel*, so it yields the component on
    // that object and not the object.
    EXPECT_EQ(h->label, w.component<TextLabel>("UI/Text"));
    // The null entry keeps its slot: three entries in the file give three in the list, the last
    // one empty.
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[0], w.find("UI"));
    EXPECT_EQ(h->list[1], w.find("H/Kid"));
    EXPECT_EQ(h->list[2], nullptr);
    ASSERT_NE(h->paint, nullptr);
    // "#ff0000" gives no alpha, and the colour comes out opaque.
    EXPECT_EQ(h->paint->color, Color(1, 0, 0, 1));
    // The file gives rotation as Euler angles in degrees, so [0, 90, 0] must read back as 90 about
    // y, with a little room for rounding.
    EXPECT_NEAR(w.find("H")->node().localEulerAngles().y, 90, 1e-3);
    // invoke() passes nothing here, so the 42 can only come from the "arg" stored in the file's
    // binding.
    h->onPoke.invoke();
    EXPECT_EQ(h->got, 42);
}

TEST_F(SceneFiles, PrefabsInstanceAndOverride) {
    // Paths in a prefab start from its own root: "Part" is the root's child, "/" the root itself,
    // and "/Holder.Poke" an operation of the Holder on the root.
    w.prefab("widget", R"({"prefab": "widget", "root": {"name": "Widget", "components": [
        {"type": "Holder", "count": 1, "target": "Part", "list": ["/"], "onPoke": {"call": "/Holder.Poke", "arg": 1}}],
        "children": [{"name": "Part", "components": [{"type": "TextLabel", "text": "part"}]}]}})");
    // Three instances of one prefab: A changes single fields, B changes nothing and so shows the
    // prefab's own values, and C replaces references, a list and a binding and also places its
    // inner Part.
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"prefab": "widget", "name": "A", "position": [5, 0, 0], "set": {"": {"Holder": {"count": 9}},
                                                                            "Part": {"TextLabel": {"text": "a"}}}},
        {"prefab": "widget", "name": "B"},
        {"prefab": "widget", "name": "C", "set": {"Part": {"position": [0, 2, 0], "active": false},
                                                    "/": {"Holder": {"target": "A/Part", "list": ["./Part", "B", "C"],
                                                                     "onPoke": [{"call": "A/Holder.Poke", "arg": 3},
                                                                                {"call": "/Holder.Poke", "arg": 4}]}}}}]})"));
    auto* a = w.component<Holder>("A");
    auto* b = w.component<Holder>("B");
    ASSERT_TRUE(a && b);
    // The override on A must reach neither the prefab nor the next instance: A has 9, and B,
    // placed after it, still has the prefab's 1.
    EXPECT_EQ(a->count, 9);
    EXPECT_EQ(b->count, 1);
    // References inside a prefab stay inside its own instance.
    EXPECT_EQ(a->target, w.find("A/Part"));
    EXPECT_EQ(b->target, w.find("B/Part"));
    // "/" became A, the root of this instance, and not something at the top of the scene.
    EXPECT_EQ(a->list[0], w.find("A"));
    EXPECT_EQ(w.component<TextLabel>("A/Part")->text, "a");
    EXPECT_EQ(w.component<TextLabel>("B/Part")->text, "part");
    EXPECT_FLOAT_EQ(w.find("A")->node().position().x, 5);
    // An override can place an inner object; its references resolve in the file that writes it.
    auto* c = w.component<Holder>("C");
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(w.find("C/Part")->node().localPosition().y, 2);
    EXPECT_FALSE(w.find("C/Part")->activeSelf());
    // C switched off its own Part only.
    EXPECT_TRUE(w.find("B/Part")->activeSelf());
    // The prefab's "Part" would have meant C/Part. The override says "A/Part" and is read as a
    // scene path, so C's Holder points into another instance.
    EXPECT_EQ(c->target, w.find("A/Part"));
    // Longer than the prefab's own list and binding: the first read's storage is gone.
    ASSERT_EQ(c->list.size(), 3u);
    // "./Part" starts from the object being overridden, here C, whereas "B" and "C" are looked up
    // in the scene.
    EXPECT_EQ(c->list[0], w.find("C/Part"));
    EXPECT_EQ(c->list[1], w.find("B"));
    EXPECT_EQ(c->list[2], w.find("C"));
    // Both bindings run: the first calls Poke(3) on A, the second Poke(4) on C, because "/" in an
    // override still means the root of the instance being placed.
    c->onPoke.invoke();
    EXPECT_EQ(a->got, 3);
    EXPECT_EQ(c->got, 4);
}

// One file that must fail to load. The logged line has to contain both message and file.
struct BadCase {
    const char* what;
    const char* json;
    const char* message;  // part of the error
    // Most cases go wrong in the scene itself and leave this out. Cases whose fault lies in a
    // prefab give that prefab's file instead.
    const char* file = "bad.json";
};

TEST_F(SceneFiles, BadFilesNameTheFileAndThePath) {
    // Its root places the prefab itself, so expansion would never end without a limit on nesting.
    w.prefab("loop", R"({"root": {"prefab": "loop"}})");
    // A valid prefab with no children: the override cases need a placement that works, so that the
    // override is the only thing wrong.
    w.prefab("plain", R"({"root": {"name": "P"}})");
    // The misspelt field sits inside the prefab, so the error must give broken.json and a path
    // from /root, not the place in the scene that uses it.
    w.prefab("broken", R"({"root": {"children": [{"components": [{"type": "Holder", "cuont": 1}]}]}})");
    // Expected paths join the keys and indexes that lead to the fault with slashes. In "bad
    // placement" the key is itself "/", so set, "/" and position join up as "set///position".
    // 1e309 and -1e400 are beyond the range of a double, and must be reported with a path like
    // other faults.
    const BadCase cases[] = {
        {"malformed", R"({"objects": [ {"name": "A",, } ]})", "bad.json:1:"},
        {"unknown component", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "Holder", "cuont": 1}]}]})",
         "/objects/0/components/0/cuont: Holder has no field \"cuont\""},
        {"wrong type", R"({"objects": [{"components": [{"type": "Holder", "count": "seven"}]}]})",
         "/objects/0/components/0/count: expected an integer, got a string"},
        {"out of range", R"({"objects": [{"components": [{"type": "Holder", "count": 1000}]}]})",
         "/objects/0/components/0/count: \"count\" must be within"},
        {"missing reference", R"({"objects": [{"components": [{"type": "Holder", "target": "Ghost/Box"}]}]})",
         "/objects/0/components/0/target: no object at path \"Ghost/Box\""},
        {"wrong component", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "label": "A"}]}]})",
         "/objects/0/components/0/label: object \"A\" has no TextLabel component"},
        {"unknown key", R"({"objects": [{"nmae": "A"}]})", "/objects/0/nmae: unknown key"},
        {"bad binding", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "onPoke": "A/Holder.Pook"}]}]})",
         "Holder has no operation \"Pook\""},
        {"binding needs arg", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "onPoke": "A/Holder.Poke"}]}]})",
         "takes an integer"},
        {"missing prefab", R"({"objects": [{"prefab": "ghost"}]})", "no prefab named \"ghost\""},
        {"prefab path", R"({"objects": [{"prefab": "../scenes/x"}]})", "is not a plain name"},
        {"prefab loop", R"({"objects": [{"prefab": "loop"}]})", "nest too deep", "loop.json"},
        {"broken prefab", R"({"objects": [{"prefab": "broken"}]})", "/root/children/0/components/0/cuont", "broken.json"},
        {"override of nothing", R"({"objects": [{"prefab": "plain", "set": {"Ghost": {"position": [0, 0, 0]}}}]})",
         "/objects/0/set/Ghost: the prefab has no object \"Ghost\""},
        {"bad placement", R"({"objects": [{"prefab": "plain", "set": {"/": {"position": "up"}}}]})",
         "/objects/0/set///position: expected"},
        {"bad key name", R"({"objects": [{"components": [{"type": "Holder", "key": "Hyper"}]}]})", "unknown key name"},
        {"material", R"({"objects": [{"components": [{"type": "Holder", "paint": "gold"}]}]})", "no material named"},
        {"number overflow", R"({"objects": [{"components": [{"type": "Holder", "speed": 1e309}]}]})",
         "bad.json: /objects/0/components/0/speed: number overflow parsing '1e309'"},
        {"overflow in a list", R"({"objects": [{"name": "A"}, {"position": [1, {"x": 2}, -1e400]}]})",
         "bad.json: /objects/1/position/2: number overflow"},
        {"syntax error has a path", R"({"objects": [{"name": "A"}, {"tag": tru}]})", "malformed JSON at /objects/1/tag"},
        {"prefab bomb", R"({"objects": [{"prefab": "bomb0"}]})",
         "more than 50000 objects (placing prefab \"bomb0\" > \"bomb1\" > \"bomb2\"", "bomb"},
    };
    // Nine small prefabs, each placing the next ten times: a billion objects if nothing stops it.
    for (int i = 0; i < 9; ++i) {
        std::string children;
        // bomb8 gets an empty children list because i < 8 fails there. The chain therefore ends
        // without a loop or an absent prefab, and only the limit on the number of objects can stop
        // the load. The comma goes before every entry but the first, as JSON allows no trailing
        // one.
        for (int k = 0; i < 8 && k < 10; ++k) children += std::string(k ? "," : "") + R"({"prefab": "bomb)" + std::to_string(i + 1) + "\"}";
        w.prefab("bomb" + std::to_string(i), R"({"root": {"children": [)" + children + "]}}");
    }
    for (auto& c : cases) {
        // Every case overwrites the same bad.json, so each load has to read the file afresh.
        w.scene("bad", c.json);
        // Without this the errors of earlier cases would add to the count below.
        w.log().clear();
        EXPECT_FALSE(w.engine->loadSceneNow("bad")) << c.what;
        // Exactly one: a fault must not set off a string of follow-on errors. ASSERT stops here
        // otherwise, since back() below needs a line to exist.
        ASSERT_EQ(w.log().errorCount(), 1u) << c.what;
        const std::string& line = w.log().lines().back();
        EXPECT_NE(line.find(c.file), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find(c.message), std::string::npos) << c.what << ": " << line;
    }
}

// What a scene or prefab file is, before what it says: only regular files of a sane size.
TEST_F(SceneFiles, OnlyRegularFilesOfSaneSizeAreRead) {
    namespace fs = std::filesystem;
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so the loader
    // has to check the kind of file before it opens it.
    ASSERT_EQ(mkfifo((w.dir / "scenes/fifo.json").c_str(), 0644), 0);
    // The link leads to a device that yields zeros without end. Reading until end of file would
    // never finish.
    fs::create_symlink("/dev/zero", w.dir / "scenes/zero.json");
    fs::create_directories(w.dir / "scenes/folder.json");
    w.scene("huge", "{}");
    // Grows the valid two-byte scene to 64 MiB (64 << 20 = 67108864 bytes), so its size is what
    // must be reported.
    fs::resize_file(w.dir / "scenes/huge.json", 64u << 20);
    ASSERT_EQ(mkfifo((w.dir / "prefabs/pipe.json").c_str(), 0644), 0);
    // The scene is an ordinary file and the pipe is the prefab it places, so prefabs must pass the
    // same checks. The message then names pipe.json.
    w.scene("withpipe", R"({"objects": [{"prefab": "pipe"}]})");
    const std::pair<const char*, const char*> cases[] = {
        {"fifo", "fifo.json: is not a regular file"},   {"zero", "zero.json: is not a regular file"},
        {"folder", "folder.json: is a folder"},         {"huge", "huge.json: is too large"},
        {"withpipe", "pipe.json: is not a regular file"},
    };
    for (const auto& [scene, message] : cases) {
        SCOPED_TRACE(scene);
        w.log().clear();
        EXPECT_FALSE(w.engine->loadSceneNow(scene));  // at once: never blocks, never reads for ever
        ASSERT_EQ(w.log().errorCount(), 1u);
        EXPECT_NE(w.log().lines().back().find(message), std::string::npos) << w.log().lines().back();
    }
}

TEST_F(SceneFiles, ABadSceneNeverReplacesTheRunningOne) {
    ASSERT_TRUE(w.load("good", R"({"objects": [{"name": "Keep", "components": [{"type": "Holder"}]}]})"));
    // New is well formed up to its target, which names no object, so the failure comes while
    // references are being resolved.
    w.scene("bad", R"({"objects": [{"name": "New", "components": [{"type": "Holder", "target": "Nope"}]}]})");
    EXPECT_TRUE(w.engine->loadScene("bad"));  // the file exists; its content fails at load
    // loadScene only asks for the change; the load happens, and fails, within this frame.
    w.frames(1);
    EXPECT_EQ(w.engine->sceneName(), "good");
    EXPECT_NE(w.find("Keep"), nullptr);
    EXPECT_EQ(w.find("New"), nullptr);
    // A second Holder would mean that something built for the failed scene was left behind, even
    // if New could not be found by path.
    EXPECT_EQ(w.engine->findComponents<Holder>().size(), 1u);
}

// Holds references marked as required. Leaving one unset gives a warning, and the scene still
// loads.
class Needy : public Component {
public:
    SceneObject* target = nullptr;
    std::vector<SceneObject*> parts;
    template <class B> static void describe(B& t) {
        // For the list, a single null entry is enough to count as unset, as the parts ["A", null]
        // in the "unset" case show.
        t.field("target", &Needy::target, {.required = true}).field("parts", &Needy::parts, {.required = true});
    }
};

TEST_F(SceneFiles, UnsetRequiredReferencesAreReportedWithFileAndPath) {
    TypeRegistry::global().add<Needy>("Needy");
    // The prefab leaves its reference to the scene that places it.
    w.prefab("needy", R"({"root": {"name": "N", "components": [{"type": "Needy", "parts": ["/"]}]}})");
    struct Case {
        const char* what;
        const char* json;
        // Empty when the case must give no warning at all.
        std::vector<std::string> reports;  // parts of each warning, in order
    };
    // A warning points at the file and component where the reference was left out. When the scene
    // does not set the prefab's target, that is needy.json under /root, yet the object is called
    // "P", the name the scene gave it.
    const Case cases[] = {
        {"all set", R"({"objects": [{"name": "A", "components": [{"type": "Needy", "target": "A", "parts": ["A"]}]}]})",
         {}},
        {"unset", R"({"objects": [{"name": "A", "components": [{"type": "Needy", "parts": ["A", null]}]}]})",
         {"s.json: /objects/0/components/0/target: Needy on \"A\" needs \"target\"",
          "s.json: /objects/0/components/0/parts: Needy on \"A\" needs \"parts\""}},
        {"set by the placing scene", R"({"objects": [{"prefab": "needy", "name": "P", "set": {"/": {"Needy": {"target": "P"}}}}]})",
         {}},
        {"left unset by the placing scene", R"({"objects": [{"prefab": "needy", "name": "P"}]})",
         {"needy.json: /root/components/0/target: Needy on \"P\" needs \"target\""}},
    };
    for (auto& c : cases) {
        w.log().clear();
        // The load must succeed even in the cases that warn.
        ASSERT_TRUE(w.load("s", c.json)) << c.what;
        std::vector<std::string> warnings;
        // Picks out the warnings by their wording, so other lines in the log do not upset the
        // count.
        for (auto& line : w.log().lines())
            if (line.find("required reference") != std::string::npos) warnings.push_back(line);
        // The loop below indexes both lists together, so their lengths must match first.
        ASSERT_EQ(warnings.size(), c.reports.size()) << c.what;
        for (std::size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.reports[i]), std::string::npos) << c.what << ": " << warnings[i];
    }
}

TEST_F(SceneFiles, OperationsCalledByName) {
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "H", "components": [{"type": "Holder"}]}]})"));
    std::string err;
    // The argument comes as text and is converted to the operation's own type: "5" reaches Poke as
    // the integer 5.
    EXPECT_TRUE(callOperation(*w.engine, "H/Holder.Poke", "5", &err)) << err;
    EXPECT_EQ(w.component<Holder>("H")->got, 5);
    // Three separate failures: text that is no integer, an operation Holder lacks, and an object
    // that does not exist. Each must return false.
    EXPECT_FALSE(callOperation(*w.engine, "H/Holder.Poke", "five", &err));
    EXPECT_FALSE(callOperation(*w.engine, "H/Holder.Nope", "", &err));
    EXPECT_FALSE(callOperation(*w.engine, "Ghost/Holder.Poke", "1", &err));
}

}  // namespace
}  // namespace cy
