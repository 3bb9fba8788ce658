// App-open ads: a full-screen ad of the second network each time the player
// brings the game back to the foreground, while the loaded ad is under 4 hours old.
#pragma once

#include <chrono>

#include "platform/core/object.h"
#include "platform/services/services.h"

namespace cy {

class AppOpenAds : public Component {
public:
    using UtcTime = std::chrono::system_clock::time_point;
    static constexpr double kMaxAgeHours = 4.0;

    UtcTime loadTime{};
    std::shared_ptr<AppOpenAd> ad;
    bool isShowingAd = false;
    std::string unitId;  // the setting when empty

    // The recorded instance; creates one on an object of its own when there is none.
    static AppOpenAds* instance(Engine& e);

    void start() override;
    void adShowing() { showAdIfAvailable(); }

    void onPaid(const AdValue& v);

    template <class B> static void describe(B& t) {
        t.field("isShowingAd", &AppOpenAds::isShowingAd).field("idOpen", &AppOpenAds::unitId, kSecret);
        t.op("adShowing", &AppOpenAds::adShowing);
    }

private:
    void loadAd();
    void listenForAppState();
    void onAppStateChanged(const AppState& state);
    bool adAvailable() const;
    void showAdIfAvailable();
    void onDismissed();
    void onFailedToPresent(const AdError& e);
    void onPresented();
    void onImpression();
    Services* services() const { return Services::of(engine()); }
    Lifetime life_ = makeLifetime();
    bool showRequested_ = false;  // between the show request and the close or failure
};

}  // namespace cy
