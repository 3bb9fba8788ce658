// Coins: the live displays, the completion bonus, the bonus offer counter and
// the second map bought with coins.
#pragma once

#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui.h"
#include "shell/timer.h"

namespace cy {

inline constexpr int kCompletionBonus = 1000;  // coins
inline constexpr int kSecondMapPrice = 20000;  // coins
inline constexpr float kNoticeSeconds = 2.5f;  // "Not enough coins" stays this long

// On a completion screen: pays the bonus, stops the countdown, shows the coins.
class CompletionBonus : public Component {
public:
    TextLabel* coinLabel = nullptr;    // coin display, "2400$"
    SceneObject* bonusDisplay = nullptr; // the bonus display, shown a second after paying
    CountdownClock* countdown = nullptr;     // the countdown to stop
    bool scoredOnly = false;  // parking levels: no bonus for the panel a give-up opens

    void start() override;
    void update() override;

    template <class B> static void describe(B& t) {
        t.field("para", &CompletionBonus::coinLabel).field("paras", &CompletionBonus::bonusDisplay).field("sure", &CompletionBonus::countdown);
        t.field("scoredOnly", &CompletionBonus::scoredOnly);
    }

private:
    Routine delay();
};

// A coin display refreshed on demand.
class CoinDisplay : public Component {
public:
    TextLabel* coinLabel = nullptr;

    void start() override { refresh(); }
    void refresh();

    template <class B> static void describe(B& t) {
        t.field("para", &CoinDisplay::coinLabel);
        t.op("refresh", &CoinDisplay::refresh);
    }
};

// Shows the bonus offer on every second start.
class BonusOfferToggle : public Component {
public:
    static constexpr int kEveryNthStart = 2;
    SceneObject* reward = nullptr;

    void start() override;

    template <class B> static void describe(B& t) { t.field("reward", &BonusOfferToggle::reward); }
};

// The second map: bought once for 20000 coins, then playable.
class MapShop : public Component {
public:
    SceneObject* secondMapEntry = nullptr;   // the second map's entry, shown once bought
    SceneObject* buy = nullptr;    // the buy entry, shown while not bought
    UiButton* play = nullptr;      // enabled only once bought
    TextLabel* coinLabel = nullptr;
    SoundEmitter* purchaseSound = nullptr;   // purchase sound
    SceneObject* notEnoughNotice = nullptr; // shown when the coins do not suffice

    void start() override { refresh(); }
    void update() override;
    void refresh();
    void purchase();

    template <class B> static void describe(B& t) {
        t.field("map2", &MapShop::secondMapEntry)
            .field("buy", &MapShop::buy)
            .field("play", &MapShop::play)
            .field("para", &MapShop::coinLabel)
            .field("ses", &MapShop::purchaseSound)
            .field("shopac", &MapShop::notEnoughNotice);
        t.op("guncelle", &MapShop::refresh).op("buys", &MapShop::purchase);
    }
};

void registerCoinTypes();

}  // namespace cy
