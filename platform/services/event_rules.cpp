/*
 * Holds an analytics event against the backend's naming, size and value rules and turns it into
 * JSON for the outbox files. checkAnalyticsEvent runs the name, value and known-parameter checks,
 * which append readable reasons to one shared list instead of stopping at the first. The list
 * decides the record: analyticsRecord when it is empty, rejectedRecord otherwise, and jsonLine
 * makes one line of either. The UTF-8 helpers work on raw bytes and keep no state.
 */
#include "platform/services/event_rules.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace cy {

namespace {

using OJson = nlohmann::ordered_json;

// Names the backend logs by itself; an app may not send them.
constexpr const char* kReservedNames[] = {
    "ad_activeview", "ad_click", "ad_exposure", "ad_query", "ad_reward", "adunit_exposure", "app_background",
    "app_clear_data", "app_exception", "app_remove", "app_store_refund", "app_store_subscription_cancel",
    "app_store_subscription_convert", "app_store_subscription_renew", "app_update", "app_upgrade",
    "dynamic_link_app_open", "dynamic_link_app_update", "dynamic_link_first_open", "error", "first_open",
    "first_visit", "in_app_purchase", "notification_dismiss", "notification_foreground", "notification_open",
    "notification_receive", "os_update", "screen_view", "session_start", "session_start_with_rollout",
    "user_engagement",
};
// Matched against event and parameter names alike, while the full names above bar only events.
constexpr const char* kReservedPrefixes[] = {"firebase_", "google_", "ga_"};

bool asciiAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool asciiAlnum(unsigned char c) { return asciiAlpha(c) || (c >= '0' && c <= '9'); }

// One name can collect several reasons. The size test counts bytes, which equal characters for a
// name that passes the ASCII test; an empty name fails through `chars`.
void checkName(const std::string& n, const std::string& what, std::vector<std::string>& out) {
    std::string shown = what + " \"" + printable(n) + "\"";
    bool chars = !n.empty() && asciiAlpha(static_cast<unsigned char>(n[0])) &&
                 std::all_of(n.begin(), n.end(), [](char c) { return asciiAlnum(c) || c == '_'; });
    if (!chars || n.size() > EventLimits::kNameChars)
        out.push_back(shown + " must be 1 to 40 letters, digits and underscores, starting with a letter");
    for (const char* prefix : kReservedPrefixes)
        if (n.rfind(prefix, 0) == 0) out.push_back(shown + " uses the reserved prefix \"" + prefix + "\"");
}

// "value" carries an amount and "currency" its ISO 4217 code, as the backend reads them.
void checkKnownParameter(const AnalyticsParameter& p, std::vector<std::string>& out) {
    if (p.name == "value" && std::holds_alternative<std::string>(p.value))
        out.push_back("parameter \"value\" must be a number");
    if (p.name == "currency") {
        auto* s = std::get_if<std::string>(&p.value);
        // Only the form is tested: "usd" and "US" fail, while any three capitals pass. A currency
        // that is not a text leaves `s` null and fails too.
        bool code = s && s->size() == 3 && std::all_of(s->begin(), s->end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (!code) out.push_back("parameter \"currency\" must be a three-letter currency code such as \"USD\"");
    }
}

void checkValue(const AnalyticsParameter& p, std::vector<std::string>& out) {
    std::string shown = "parameter \"" + printable(p.name) + "\"";
    if (auto* s = std::get_if<std::string>(&p.value)) {
        // Length is counted only in valid text, where each code point has one lead byte: 100
        // two-byte letters are 200 bytes and still pass.
        if (!validUtf8(*s)) out.push_back(shown + " has a text that is not valid UTF-8");
        else if (std::size_t n = utf8Length(*s); n > EventLimits::kTextChars)
            out.push_back(shown + " has a text of " + std::to_string(n) + " characters; at most 100 are allowed");
    } else if (auto* d = std::get_if<double>(&p.value); d && !std::isfinite(*d)) {
        out.push_back(shown + " is not a finite number");
    }
}

OJson valueJson(const AnalyticsParameter& p) {
    return std::visit([](auto& v) { return OJson(v); }, p.value);
}

}  // namespace

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of bytes to follow; -1 marks a stray
        // continuation byte or a lead no character starts with.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            // Each following byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 | 0x29
            // = 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the 0x80 a two-byte form must reach, and are refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += 1 + extra;
    }
    return true;
}

std::size_t utf8Length(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string printable(std::string_view s, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0, i = 0;
    while (i < s.size() && chars < maxChars) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A bad byte costs one '?' and one step, so reading picks up at the next byte: 41 FF 42
        // gives "A?B".
        if (len == 0 || i + len > s.size() || !validUtf8(s.substr(i, len))) {
            out += '?';
            i += 1;
        } else {
            out += c < 0x20 || c == 0x7F ? std::string("?") : std::string(s.substr(i, len));
            i += len;
        }
        ++chars;
    }
    // The dots come on top of maxChars: 61 letters with a limit of 60 give 60 and "...".
    if (i < s.size()) out += "...";
    return out;
}

std::vector<std::string> checkAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    std::vector<std::string> out;
    checkName(name, "event name", out);
    if (std::find(std::begin(kReservedNames), std::end(kReservedNames), name) != std::end(kReservedNames))
        out.push_back("event name \"" + name + "\" is reserved for the service's own events");
    if (params.size() > EventLimits::kParameters)
        out.push_back("event \"" + printable(name) + "\" has " + std::to_string(params.size()) +
                      " parameters; at most 25 are allowed");
    std::set<std::string> seen;
    for (auto& p : params) {
        checkName(p.name, "parameter name", out);
        // insert reports false for a name already in the set, so a name given three times adds
        // this reason twice.
        if (!seen.insert(p.name).second) out.push_back("parameter \"" + printable(p.name) + "\" is given twice");
        checkValue(p, out);
        checkKnownParameter(p, out);
    }
    return out;
}

OJson analyticsRecord(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    OJson p = OJson::object();
    // Assigning by name keeps one value per name, the last, so duplicates must be refused
    // beforehand, as checkAnalyticsEvent does.
    for (auto& a : params) p[a.name] = valueJson(a);
    return OJson{{"service", "analytics"}, {"event", name}, {"params", p}};
}

OJson rejectedRecord(const std::string& name, const std::vector<AnalyticsParameter>& params,
                     const std::vector<std::string>& reasons) {
    OJson list = OJson::array();
    for (auto& a : params) list.push_back(OJson{{"name", a.name}, {"value", valueJson(a)}});
    return OJson{{"service", "analytics"}, {"event", name}, {"params", list}, {"reasons", reasons}};
}

// Without indentation dump writes no line breaks, and it escapes those inside texts, so a record
// stays one line of the file.
std::string jsonLine(const OJson& j) { return j.dump(-1, ' ', false, OJson::error_handler_t::replace); }

}  // namespace cy
