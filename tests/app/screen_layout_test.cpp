// Every screen of the shipped scenes, on 16:9, tall phones (19.5:9, 21:9) and tablets (4:3, 16:10): each
// level's HUD and every panel a player can open keep their controls on the screen, clear of
// the banner's strip, big enough for a finger, and clear of one another unless a panel lies
// between the two.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "shell/level_select.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

constexpr Vec2 kScreens[] = {{1280, 720}, {2340, 1080}, {1024, 768}, {2520, 1080}, {1280, 800}};
// A fingertip: about 9 mm on a phone held landscape.
constexpr float kMinControl = 48;

bool isControl(const UiElement* e) { return dynamic_cast<const UiButton*>(e) || dynamic_cast<const UiSlider*>(e); }

// A plain image that takes the touches over what it covers, as the touch router has it.
bool shields(const UiElement* e) {
    auto* img = dynamic_cast<const UiImage*>(e);
    if (!img || !img->icon.empty() || img->color.a <= 0.01f) return false;
    for (const SceneObject* p = &e->object(); p; p = p->parent())
        if (auto* c = p->getComponent<UiElement>(); c && c != e && isControl(c) && c->visible()) return false;
    return true;
}

bool within(const ScreenRect& inner, const ScreenRect& outer, float slack = 0.5f) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

// The shared part of two rectangles; empty (w or h <= 0) when they only touch or miss.
ScreenRect common(const ScreenRect& a, const ScreenRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool ancestorOf(const SceneObject& a, const SceneObject& b) {
    for (const SceneObject* p = b.parent(); p; p = p->parent())
        if (p == &a) return true;
    return false;
}

// The order it draws at: a child at least at its parent's. A control meant to lie over a
// panel says so with a higher order; one over it by creation order alone is a slip.
int drawLevel(const UiElement& e) {
    int level = e.order;
    for (const SceneObject* p = e.object().parent(); p; p = p->parent())
        if (auto* up = p->getComponent<UiElement>()) level = std::max(level, up->order);
    return level;
}

std::string name(const UiElement* e) { return "\"" + e->object().path() + "\""; }

bool holdsControl(const SceneObject& o) {
    if (auto* c = o.getComponent<UiElement>(); c && isControl(c)) return true;
    return std::any_of(o.children().begin(), o.children().end(), [](auto& ch) { return holdsControl(*ch); });
}

// What is wrong with the controls drawn now; empty when nothing.
std::vector<std::string> faults(Engine& e, Vec2 screen) {
    std::vector<std::string> out;
    std::vector<UiElement*> order = uiDrawOrder(e);
    float k = uiScale(screen);
    ScreenRect safe = uiSafeArea(screen);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A panel with controls of its own (not a plate under its siblings) covers the
        // controls from elsewhere that it overlaps.
        if (shields(order[i]) && holdsControl(order[i]->object()))
            for (std::size_t j = i + 1; j < order.size(); ++j) {
                ScreenRect both = common(order[i]->screenRect(screen), order[j]->screenRect(screen));
                if (isControl(order[j]) && !ancestorOf(order[i]->object(), order[j]->object()) && both.w > 1 && both.h > 1 &&
                    drawLevel(*order[j]) <= drawLevel(*order[i]))
                    out.push_back(name(order[j]) + " is drawn over the panel " + name(order[i]));
            }
        if (!isControl(order[i])) continue;
        ScreenRect a = order[i]->screenRect(screen);
        if (!within(a, safe)) out.push_back(name(order[i]) + " is not wholly on the screen below the banner's strip");
        if (std::min(a.w, a.h) < kMinControl * k)
            out.push_back(name(order[i]) + " is too small for a finger: " + std::to_string(int(a.w / k)) + " x " +
                          std::to_string(int(a.h / k)));
        for (std::size_t j = i + 1; j < order.size(); ++j) {
            if (!isControl(order[j]) || ancestorOf(order[i]->object(), order[j]->object()) ||
                ancestorOf(order[j]->object(), order[i]->object()))
                continue;
            ScreenRect both = common(a, order[j]->screenRect(screen));
            if (both.w <= 1 || both.h <= 1) continue;
            bool covered = false;
            for (std::size_t m = i + 1; m < j && !covered; ++m)
                covered = shields(order[m]) && within(both, order[m]->screenRect(screen));
            if (!covered) out.push_back(name(order[j]) + " overlaps " + name(order[i]));
        }
    }
    return out;
}


// A hidden panel the game may open: its own element, if any, is a plain image, and it holds a control.
bool panel(const SceneObject& o) {
    auto* el = o.getComponent<UiElement>();
    return !o.activeSelf() && (!el || dynamic_cast<UiImage*>(el)) && holdsControl(o);
}

bool fullScreen(const SceneObject& o) {
    auto* el = o.getComponent<UiElement>();
    return el && el->size.x >= kCanvasWidth && el->size.y >= kCanvasHeight;
}

// Sets of controls the game shows instead of one another, at the same place.
constexpr const char* kInsteadOf[][2] = {
    {"Canvas/Shop/Harbour/Buy", "Canvas/Shop/Harbour/Owned"},         // before and after the map is bought
    {"Canvas/BackhoeControls", "Canvas/DumpControls"},               // the machine driven now
};

bool listed(const std::vector<SceneObject*>& page, const SceneObject& o) {
    return std::find(page.begin(), page.end(), &o) != page.end();
}

bool shownInsteadOf(const SceneObject& a, const SceneObject& b) {
    for (auto& pair : kInsteadOf)
        if ((a.path() == pair[0] && b.path() == pair[1]) || (a.path() == pair[1] && b.path() == pair[0])) return true;
    // The two pages of a set of controls.
    for (Component* c : a.engine().liveComponents())
        if (auto* pages = dynamic_cast<ControlPages*>(c))
            if ((listed(pages->first, a) && listed(pages->second, b)) || (listed(pages->second, a) && listed(pages->first, b)))
                return true;
    return false;
}

// Opens a panel as the game does: a full-screen one takes the place of the screens beside it.
struct Opened {
    SceneObject& o;
    std::vector<SceneObject*> hidden;
    explicit Opened(SceneObject& panel) : o(panel) {
        if (o.parent())
            for (auto& sib : o.parent()->children())
                if (sib.get() != &o && sib->activeSelf() && holdsControl(*sib) && (fullScreen(o) || shownInsteadOf(o, *sib)))
                    hidden.push_back(sib.get());
        for (SceneObject* h : hidden) h->setActive(false);
        o.setActive(true);
        // Its set-up runs, which picks what it shows (the shop: buy or play).
        o.engine().frame(0.02f);
    }
    ~Opened() {
        o.setActive(false);
        for (SceneObject* h : hidden) h->setActive(true);
    }
};

struct Check {
    Engine& e;
    std::vector<SceneObject*> levels;  // shown one at a time by the level loader, not as panels
    std::vector<std::string> found;

    void screens(const std::string& where) {
        for (Vec2 s : kScreens)
            for (const std::string& f : faults(e, s))
                found.push_back(where + " at " + std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)) + ": " + f);
    }
    // Opens each hidden panel among `objects` and below them in turn (and the panels inside
    // it), checks, closes it.
    void panels(const std::vector<std::unique_ptr<SceneObject>>& objects, const std::string& where, int depth = 0) {
        for (auto& o : objects) {
            if (std::find(levels.begin(), levels.end(), o.get()) != levels.end()) continue;
            if (panel(*o) && depth < 2) {
                Opened open(*o);
                std::string here = where + " with " + o->path() + " open";
                screens(here);
                panels(o->children(), here, depth + 1);
            } else if (o->activeSelf()) {
                panels(o->children(), where, depth);
            }
        }
    }
    // Each level as the level loaders show it, alone.
    void levelsOf(const std::vector<LevelLoaderBase*>& loaders, const std::string& scene) {
        std::size_t count = 1;
        for (LevelLoaderBase* l : loaders) {
            count = std::max(count, l->levels.size());
            for (SceneObject* o : l->levels) if (o) levels.push_back(o);
        }
        for (std::size_t n = 0; n < count; ++n) {
            for (LevelLoaderBase* l : loaders)
                for (std::size_t i = 0; i < l->levels.size(); ++i)
                    if (l->levels[i]) l->levels[i]->setActive(i == n);
            std::string where = scene + (loaders.empty() ? "" : " level " + std::to_string(n + 1));
            screens(where);
            panels(e.scene()->roots, where);
            for (SceneObject* lv : levels)
                if (lv->activeSelf()) panels(lv->children(), where);
        }
    }
};

TEST(ScreenLayout, ControlsStayOnTheScreenBigAndApartOnEveryPanelAndLevel) {
    test::TestWorld w;
    EngineConfig c;
    c.assets = CY_SOURCE_ASSETS;
    c.store = w.store.get();
    Engine e(std::move(c));
    std::vector<std::string> found;
    for (auto& f : std::filesystem::directory_iterator(std::string(CY_SOURCE_ASSETS) + "/scenes")) {
        std::string scene = f.path().stem().string();
        if (scene == "render_test") continue;  // the renderer's test bench: no player sees it
        ASSERT_TRUE(e.loadSceneNow(scene)) << scene;
        e.frame(0.02f);
        Check check{e, {}, {}};
        std::vector<LevelLoaderBase*> loaders;
        for (Component* comp : e.liveComponents())
            if (auto* l = dynamic_cast<LevelLoaderBase*>(comp)) loaders.push_back(l);
        check.levelsOf(loaders, scene);
        found.insert(found.end(), check.found.begin(), check.found.end());
    }
    std::ostringstream all;
    for (const std::string& f : found) all << f << "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " layout faults:\n" << all.str();
}

// Things the game shows at once that hold no control, so the checks above never open them:
// each pair stays apart on every screen (the parking count is read while the tips card may
// still be up).
TEST(ScreenLayout, OverlaysShownTogetherStayApart) {
    struct Case {
        const char* scene;
        const char* a;
        const char* b;
    };
    const Case cases[] = {
        {"oyun", "Canvas/Count", "Tips/Panel"},
        {"harbour", "Canvas/Count", "Tips/Panel"},
    };
    test::TestWorld w;
    EngineConfig c;
    c.assets = CY_SOURCE_ASSETS;
    c.store = w.store.get();
    Engine e(std::move(c));
    for (const Case& k : cases) {
        ASSERT_TRUE(e.loadSceneNow(k.scene)) << k.scene;
        SceneObject* a = e.find(k.a);
        SceneObject* b = e.find(k.b);
        ASSERT_TRUE(a && b) << k.scene;
        for (Vec2 s : kScreens) {
            ScreenRect both = common(a->getComponent<UiElement>()->screenRect(s), b->getComponent<UiElement>()->screenRect(s));
            EXPECT_FALSE(both.w > 0 && both.h > 0) << k.scene << ": " << k.a << " overlaps " << k.b << " at " << s.x << "x" << s.y;
        }
    }
}

// A locked level's tile hides what the level shows once open: its time and stars.
TEST(ScreenLayout, LockedLevelTilesCoverTheirTimeAndStars) {
    test::TestWorld w;
    EngineConfig c;
    c.assets = CY_SOURCE_ASSETS;
    c.store = w.store.get();
    Engine e(std::move(c));
    ASSERT_TRUE(e.loadSceneNow("giris"));
    e.frame(0.02f);
    int locks = 0;
    for (const char* grid : {"Canvas/CraneLevels", "Canvas/TractorLevels"}) {
        SceneObject* panel = e.find(grid);
        ASSERT_TRUE(panel) << grid;
        panel->setActive(true);
        e.frame(0.02f);
        std::vector<UiElement*> order = uiDrawOrder(e);
        auto at = [&](const SceneObject& o) {
            return std::find(order.begin(), order.end(), o.getComponent<UiElement>()) - order.begin();
        };
        for (auto& level : panel->find("Grid")->children()) {
            SceneObject* lock = level->child("Lock");
            if (!lock || !lock->activeInHierarchy()) continue;
            ++locks;
            for (const char* shown : {"Time", "Star1", "Star2", "Star3"})
                if (SceneObject* o = level->child(shown); o && o->activeInHierarchy())
                    EXPECT_GT(at(*lock), at(*o)) << level->path() << ": " << shown << " is drawn over the lock";
        }
        panel->setActive(false);
    }
    EXPECT_GT(locks, 0);  // a fresh install locks them all
}

}  // namespace
}  // namespace cy
