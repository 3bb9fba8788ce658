#include "shell/coins.h"

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"
#include "shell/parking.h"
#include "shell/progress.h"

namespace cy {

void CompletionBonus::start() {
    // A delivery after the countdown ran out earns nothing, nor does giving up a parking.
    if (countdown && countdown->timedOut()) return;
    if (ParkingManager* m = scoredOnly ? findLevelManager(engine()) : nullptr; m && !m->scored) return;
    startRoutine("delay", delay());
    addTo(prefs(), "Coins", kCompletionBonus);
    if (countdown) countdown->setEnabled(false);  // a won level can no longer time out
}

Routine CompletionBonus::delay() {
    co_await WaitSeconds{1};
    if (bonusDisplay) bonusDisplay->setActive(true);
}

void CompletionBonus::update() {
    if (coinLabel) coinLabel->text = std::to_string(prefs().getInt("Coins")) + "$";
}

void CoinDisplay::refresh() {
    if (coinLabel) coinLabel->text = std::to_string(prefs().getInt("Coins"));
}

void BonusOfferToggle::start() {
    addOne(prefs(), "sayi");
    if (prefs().getInt("sayi") != kEveryNthStart) return;
    prefs().deleteKey("sayi");
    if (reward) reward->setActive(true);
}

void MapShop::update() {
    refresh();
    if (coinLabel) coinLabel->text = std::to_string(prefs().getInt("Coins"));
}

void MapShop::refresh() {
    bool bought = prefs().getInt("map2") == 1;
    if (buy) buy->setActive(!bought);
    if (secondMapEntry) secondMapEntry->setActive(bought);
    if (play) play->interactable = bought;
}

void MapShop::purchase() {
    // A second press (the same frame, or after buying) must not take the price again.
    if (prefs().getInt("map2") == 1) return;
    PrefsStore& s = prefs();
    if (s.getInt("Coins") < kSecondMapPrice) {
        if (!notEnoughNotice) return;
        notEnoughNotice->setActive(true);
        // The notice goes again by itself; a new press starts its time over.
        cancelInvoke("hideShop");
        invoke("hideShop", kNoticeSeconds, [this] { if (notEnoughNotice) notEnoughNotice->setActive(false); });
        return;
    }
    // A "not enough" notice left from an earlier press would contradict the purchase.
    cancelInvoke("hideShop");
    if (notEnoughNotice) notEnoughNotice->setActive(false);
    s.setInt("Coins", s.getInt("Coins") - kSecondMapPrice);
    s.flush();
    if (purchaseSound) purchaseSound->play();
    s.setInt("map2", 1);
    // The harbour keeps its own progress, starting at its first level.
    if (s.getInt(kHarbourFamily.countKey) < 1) s.setInt(kHarbourFamily.countKey, 1);
}

void registerCoinTypes() {
    auto& r = TypeRegistry::global();
    r.add<CompletionBonus>("paraekle");
    r.add<CoinDisplay>("parax");
    r.add<BonusOfferToggle>("odulhesap");
    r.add<MapShop>("modkontrol");
}

}  // namespace cy
