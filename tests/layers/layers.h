// Which folder may include which: the source tree read line by line for its
// #include directives, each checked against the rules below.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace cy::test {

struct LayerRule {
    std::string folder;   // top-level source folder the rule is about
    std::regex forbidden; // matched against the text between the include's delimiters
    std::string why;
};

inline const std::vector<LayerRule>& layerRules() {
    static const std::vector<LayerRule> rules = [] {
        const std::string game[] = {"shell", "crane", "vehicles", "ads", "analytics", "dumptruck", "controls"};
        // Engine libraries stay behind the platform layer.
        const std::regex thirdParty("(SDL|bt|Bullet|LinearMath/|epoxy/|GL/|GLES|AL/|imgui).*");
        std::vector<LayerRule> r = {
            {"platform", std::regex("(app|shell|crane|vehicles|ads|analytics|dumptruck|controls)/.*"),
             "the engine layer includes no game code"},
            {"controls", std::regex("(app|shell|crane|vehicles|ads|analytics|dumptruck)/.*"),
             "what both machine folders share sits below them"},
            {"vehicles", std::regex("crane/.*"), "vehicles reach the crane through controls/"},
            {"crane", std::regex("vehicles/.*"), "the crane reaches the truck through controls/"},
            {"shell", std::regex("ads/.*"), "the level flow asks for ads through platform/services"},
            {"ads", std::regex("shell/.*"), "ads reach the level flow through platform/services"},
        };
        for (const auto& g : game) {
            r.push_back({g, std::regex("app/.*"), "the app is on top of every game folder"});
            r.push_back({g, thirdParty, "game code uses the platform layer, not its libraries"});
        }
        return r;
    }();
    return rules;
}

// "file:line: include X: why" for every include a rule forbids under root.
inline std::vector<std::string> layerViolations(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<std::string> found;
    for (const LayerRule& rule : layerRules()) {
        const fs::path dir = root / rule.folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            for (int n = 1; std::getline(in, line); ++n)
                if (std::regex_search(line, m, include) && std::regex_match(m[1].str(), rule.forbidden))
                    found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(n) +
                                    ": includes " + m[1].str() + ": " + rule.why);
        }
    }
    return found;
}

}  // namespace cy::test
