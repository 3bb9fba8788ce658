// A headless engine with the sandbox services, for the service and component tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/services/sandbox.h"

namespace cy::test {

inline ServiceSettings sandboxSettings() {
    ServiceSettings s;
    s.sdkKey = "sdkkey-0123456789abcdef";
    s.bannerUnit = "unit-banner-1111";
    s.interstitialUnit = "unit-inters-2222";
    s.rewardedUnit = "unit-reward-3333";
    s.secondRewardedUnit = "unit-second-4444";
    s.appOpenUnit = "unit-appopen-5555";
    s.appToken = "abc123def456";
    s.storePage = "https://store.example/details?id=com.example.craneyard";
    // Equal bounds of zero take chance out of the delays, so a test that loads something and runs
    // one frame already has its answer.
    s.latencyMin = s.latencyMax = 0;
    // At the default step of 0.25 s a test ad lasts four frames; tests that wait for its end run
    // five or more.
    s.adSeconds = 1;
    s.seed = 7;
    s.interstitialInterval = 0;  // every request, so each test asks for exactly what it shows
    return s;
}

// Owns the engine; services is a plain pointer set by the constructor and never deleted here, so
// it must not be used after this struct is gone.
struct SandboxWorld {
    std::unique_ptr<Engine> engine;
    SandboxServices* services = nullptr;

    explicit SandboxWorld(const ServiceSettings& s = sandboxSettings(), std::filesystem::path assets = {},
                          std::optional<std::filesystem::path> outbox = std::nullopt) {
        EngineConfig c;
        c.assets = std::move(assets);
        engine = std::make_unique<Engine>(std::move(c));
        services = &installSandboxServices(*engine, s, std::move(outbox));
    }
    Engine& e() { return *engine; }
    Log& log() { return engine->log(); }
    void frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    // Adding half before the cast rounds to the nearest whole frame: 0.3 s at 0.1f divides to just
    // under 3 and would otherwise be cut to 2.
    void seconds(double s, float dt = 0.25f) { frames(static_cast<int>(s / dt + 0.5), dt); }
    // The outbox lines of one service (all when empty), parsed, without the time and run id.
    std::vector<nlohmann::ordered_json> records(const std::string& service = {}) const {
        std::vector<nlohmann::ordered_json> out;
        for (auto& l : services->outbox().recent()) {
            // Time and run id differ between runs; without them a test can compare a line as exact
            // text, and ordered_json keeps the keys in written order.
            auto j = nlohmann::ordered_json::parse(l);
            j.erase("time");
            j.erase("run");
            if (service.empty() || j["service"] == service) out.push_back(j);
        }
        return out;
    }
    std::vector<std::string> lines(const std::string& service = {}) const {
        std::vector<std::string> out;
        for (auto& j : records(service)) out.push_back(j.dump());
        return out;
    }
    bool logHas(const std::string& text) const { return engine->log().contains(text); }
    std::size_t logCount(const std::string& line) const { return engine->log().count(line); }
};

}  // namespace cy::test
