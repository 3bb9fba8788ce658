#include "app/settings.h"

#include <fstream>
#include <sstream>

#include <toml++/toml.h>

namespace cy {

namespace {

void flatten(const toml::table& t, const std::string& prefix, SettingsResult& out, const std::string& label) {
    for (auto& [k, v] : t) {
        std::string key = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
        if (auto* sub = v.as_table()) {
            flatten(*sub, key, out, label);
        } else if (auto* s = v.as_string()) {
            out.settings.values[key] = s->get();
        } else if (auto* b = v.as_boolean()) {
            out.settings.values[key] = b->get() ? "true" : "false";
        } else if (auto* i = v.as_integer()) {
            out.settings.values[key] = std::to_string(i->get());
        } else if (auto* f = v.as_floating_point()) {
            std::ostringstream os;
            os.imbue(std::locale::classic());
            os << f->get();
            out.settings.values[key] = os.str();
        } else {
            out.problems.push_back(label + ": setting \"" + key + "\" must be a string, number or boolean");
        }
    }
}

}  // namespace

SettingsResult parseSettings(const std::string& text, const std::string& label) {
    SettingsResult out;
    toml::table t;
    try {
        t = toml::parse(text, label);
    } catch (const toml::parse_error& e) {
        std::ostringstream os;
        os << label << ":" << e.source().begin.line << ":" << e.source().begin.column
           << ": malformed settings file: " << e.description() << " (using the defaults)";
        out.problems.push_back(os.str());
        return out;
    }
    flatten(t, "", out, label);
    {
        std::vector<std::string> serviceProblems;
        out.services = readServiceSettings(out.settings, serviceProblems);
        for (auto& p : serviceProblems) out.problems.push_back(label + ": " + p);
    }
    auto it = out.settings.values.find("developer.shortcuts");
    if (it != out.settings.values.end()) {
        if (it->second == "true") out.settings.developerShortcuts = true;
        else if (it->second != "false")
            out.problems.push_back(label + ": setting \"developer.shortcuts\" must be true or false");
    }
    return out;
}

SettingsResult loadSettings(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        SettingsResult r;
        if (std::filesystem::exists(file)) r.problems.push_back(file.string() + ": cannot be read (using the defaults)");
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseSettings(ss.str(), file.string());
}

}  // namespace cy
