// Fuzzes the analytics event checks and the outbox lines made from events: the
// input is an event name on the first line, then one parameter a line as
// "i:name=123", "f:name=1.5" or "s:name=text". Nothing throws; an accepted
// event always makes a line that parses back with every parameter in it.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/services/event_rules.h"

namespace {

cy::AnalyticsParameter parameterOf(const std::string& line) {
    std::size_t eq = line.find('=');
    std::string name = line.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    switch (line[0]) {
        case 'i': return {name, static_cast<std::int64_t>(std::strtoll(value.c_str(), nullptr, 10))};
        case 'f': return {name, std::strtod(value.c_str(), nullptr)};
        default: return {name, value};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string name, line;
    std::getline(in, name);
    std::vector<cy::AnalyticsParameter> params;
    while (params.size() < 64 && std::getline(in, line))
        if (line.size() >= 2 && line[1] == ':') params.push_back(parameterOf(line));

    auto problems = cy::checkAnalyticsEvent(name, params);
    if (!problems.empty()) {
        std::string text = cy::jsonLine(cy::rejectedRecord(name, params, problems));
        if (!nlohmann::json::accept(text)) std::abort();
        return 0;
    }
    std::string text = cy::jsonLine(cy::analyticsRecord(name, params));
    auto back = nlohmann::json::parse(text);
    if (back["event"] != name || back["params"].size() != params.size()) std::abort();
    return 0;
}
