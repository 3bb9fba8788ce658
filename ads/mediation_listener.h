// What an ad component does on the events of one mediation ad format. Every
// handler here acts on the ad unit alone; the ones left empty are not listened to.
#pragma once

#include <functional>
#include <string>

#include "platform/services/services.h"

namespace cy {

struct MediationListener {
    using OnUnit = std::function<void(const std::string& unit)>;
    OnUnit loaded{}, loadFailed{}, displayFailed{}, hidden{}, revenuePaid{};
    OnUnit rewardReceived{};  // rewarded ads only
};

// Listens while `life` lasts; nothing reaches `owner` once it is destroyed.
inline void listen(MediationAds::Events& ev, const Lifetime& life, const Component& owner, const MediationListener& l) {
    auto wire = [&](auto& signal, const MediationListener::OnUnit& fn) {
        if (!fn) return;
        signal.connect(life, [&owner, fn](const std::string& unit, const auto&...) {
            if (!owner.destroyed()) fn(unit);
        });
    };
    wire(ev.loaded, l.loaded);
    wire(ev.loadFailed, l.loadFailed);
    wire(ev.displayFailed, l.displayFailed);
    wire(ev.hidden, l.hidden);
    wire(ev.revenuePaid, l.revenuePaid);
    wire(ev.rewardReceived, l.rewardReceived);
}

}  // namespace cy
