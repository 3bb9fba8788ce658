// The rules an analytics backend applies to an event before it accepts it, and
// the JSON lines the sandbox writes for accepted and rejected events.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/services.h"

namespace cy {

struct EventLimits {
    static constexpr std::size_t kNameChars = 40;   // event and parameter names
    static constexpr std::size_t kParameters = 25;
    static constexpr std::size_t kTextChars = 100;  // a text value, in characters
};

// Why the backend would reject the event; empty when it is accepted. Never throws.
std::vector<std::string> checkAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParameter>& params);

bool validUtf8(std::string_view s);
// Characters (code points) of valid UTF-8.
std::size_t utf8Length(std::string_view s);
// For messages: invalid bytes and control characters as '?', cut to `maxChars` characters.
std::string printable(std::string_view s, std::size_t maxChars = 60);

// The outbox's body of an accepted event: parameters as an object, in order.
nlohmann::ordered_json analyticsRecord(const std::string& name, const std::vector<AnalyticsParameter>& params);
// A rejected event as it came (parameters as a list, duplicates kept) with the reasons.
nlohmann::ordered_json rejectedRecord(const std::string& name, const std::vector<AnalyticsParameter>& params,
                                      const std::vector<std::string>& reasons);
// One line of JSON; invalid UTF-8 is replaced, never thrown.
std::string jsonLine(const nlohmann::ordered_json& j);

}  // namespace cy
