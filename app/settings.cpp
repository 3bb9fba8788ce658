/*
 * Reads TOML into a flat map of dotted names to text values, then derives the typed settings from
 * that map. Loading checks the file and reads it, parsing flattens its tables, and the service
 * settings and the developer switch are taken from the map last. Malformed TOML leaves the
 * defaults, while a value of the wrong kind costs only that setting; both add a message to the
 * result.
 */
#include "app/settings.h"

#include <sstream>
#include <vector>

#include <toml++/toml.h>

#include "platform/core/files.h"

namespace cy {

namespace {

// Settings are a few levels deep ("ads.second_network.rewarded_unit"); deeper is a mistake.
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxFileBytes = 1u << 20;

// The node must be a string, boolean, integer or float: the last step dereferences the float
// pointer untested, so the caller checks the type first.
std::string valueText(const toml::node& v) {
    if (auto* s = v.as_string()) return s->get();
    if (auto* b = v.as_boolean()) return b->get() ? "true" : "false";
    if (auto* i = v.as_integer()) return std::to_string(i->get());
    std::ostringstream os;
    // The classic locale keeps the decimal point a dot, whatever the global locale is.
    os.imbue(std::locale::classic());
    os << v.as_floating_point()->get();
    return os.str();
}

// Dotted names for every value, without recursion: a file may nest tables thousands deep.
void flatten(const toml::table& root, SettingsResult& out, const std::string& label) {
    // The table pointers borrow from the parsed root, which has to outlive the walk.
    struct Pending {
        const toml::table* table;
        std::string prefix;
        int depth;
    };
    std::vector<Pending> todo{{&root, "", 0}};
    while (!todo.empty()) {
        // Moved out before the loop below pushes, since a push may reallocate the vector.
        Pending t = std::move(todo.back());
        todo.pop_back();
        for (auto& [k, v] : *t.table) {
            std::string key = t.prefix.empty() ? std::string(k.str()) : t.prefix + "." + std::string(k.str());
            if (auto* sub = v.as_table()) {
                // The root is depth 0, so tables down to depth 7 are walked and a name has at most
                // eight nested parts; a table at depth 8 is reported and skipped with all it
                // holds.
                if (t.depth + 1 < kMaxDepth) {
                    todo.push_back({sub, std::move(key), t.depth + 1});
                } else {
                    if (key.size() > 80) key = key.substr(0, 80) + "...";
                    out.problems.push_back(label + ": settings under \"" + key + "\" nest deeper than " +
                                           std::to_string(kMaxDepth) + " levels (ignored)");
                }
            } else if (v.is_string() || v.is_boolean() || v.is_integer() || v.is_floating_point()) {
                out.settings.values[key] = valueText(v);
            } else {
                out.problems.push_back(label + ": setting \"" + key + "\" must be a string, number or boolean");
            }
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
    // Has to come before the steps below, which read the flattened values and not the TOML tables.
    flatten(t, out, label);
    {
        std::vector<std::string> serviceProblems;
        out.services = readServiceSettings(out.settings, serviceProblems);
        for (auto& p : serviceProblems) out.problems.push_back(label + ": " + p);
    }
    auto it = out.settings.values.find("developer.shortcuts");
    if (it != out.settings.values.end()) {
        // Values are compared as text, so a quoted "true" works like a bare one.
        if (it->second == "true") out.settings.developerShortcuts = true;
        else if (it->second != "false")
            out.problems.push_back(label + ": setting \"developer.shortcuts\" must be true or false");
    }
    return out;
}

SettingsResult loadSettings(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing target still counts as present
    // and goes on to the read instead of quietly giving the defaults.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return {};
    std::string text, why;
    if (!readFileCapped(file, kMaxFileBytes, text, why)) {
        SettingsResult r;
        r.problems.push_back(file.string() + ": " + why + " (using the defaults)");
        return r;
    }
    return parseSettings(text, file.string());
}

}  // namespace cy
