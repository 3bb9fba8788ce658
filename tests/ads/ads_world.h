// The sandbox world with the game's ad types and the tiny fixture scenes.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "ads/ads.h"
#include "ads/ads_manager.h"
#include "analytics/analytics.h"
#include "platform/audio/sound.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui.h"
#include "tests/ads/countdown.h"
#include "tests/platform/services/sandbox_harness.h"

namespace cy::test {

inline void registerForAdsTests() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiTypes();
    registerAudioTypes();
    TypeRegistry::global().add<LevelCountdown>("LevelCountdown");
    registerAdsTypes();
    registerAnalyticsTypes();
}

// Calls a component's operation by its stored name, as a button does.
inline void press(Component& c, std::string_view op) {
    const OpInfo* info = c.type() ? c.type()->op(op) : nullptr;
    if (!info) {
        ADD_FAILURE() << "no operation " << op;
        return;
    }
    info->call(c, {});
}

struct AdsWorld : SandboxWorld {
    explicit AdsWorld(const ServiceSettings& s = sandboxSettings()) : SandboxWorld((registerForAdsTests(), s), CY_ADS_FIXTURES) {}
    bool load(const std::string& scene) { return e().loadSceneNow(scene); }
    PrefsStore& prefs() { return e().prefs(); }
    template <class T> T* find(const std::string& path) {
        SceneObject* o = e().find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    // Game times at which a log line was written.
    std::vector<float> timesOf(const std::string& line) const { return stamps_.count(line) ? stamps_.at(line) : std::vector<float>{}; }
    void stampLog() {
        log().addSink([this](LogLevel, const std::string& l) { stamps_[l].push_back(e().clock().time); });
    }
    std::size_t scenesLoaded(const std::string& name) const { return logCount("scene \"" + name + "\" loaded"); }

private:
    std::map<std::string, std::vector<float>> stamps_;
};

}  // namespace cy::test
