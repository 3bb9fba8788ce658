// How long each function is: universal-ctags reads the source tree and gives every
// function's first and last line; a function longer than the limit is reported.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cy::test {

constexpr int kLongestFunction = 80;  // lines, from the signature to the closing brace

// The folders whose functions are held to the limit.
inline const std::vector<std::string>& checkedFolders() {
    static const std::vector<std::string> folders = {"app",     "platform", "controls",  "shell", "crane",
                                                     "vehicles", "ads",     "analytics", "dumptruck"};
    return folders;
}

// Functions still over the limit while someone else rewrites them: "file:function".
inline const std::set<std::string>& longFunctionsAllowed() {
    static const std::set<std::string> allowed = {};
    return allowed;
}

struct FunctionSpan {
    std::string file, name;  // file relative to the root; name with its class or enclosing function
    int first = 0, last = 0;
    int lines() const { return last - first + 1; }
};

// One ctags line: name TAB file TAB pattern;" TAB kind TAB fields (line:, end:, class: ...).
inline bool parseTag(const std::string& line, const std::filesystem::path& root, FunctionSpan& out) {
    std::vector<std::string> cols;
    std::stringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
    if (cols.size() < 5 || cols[3] != "f") return false;
    std::string scope;
    for (std::size_t i = 4; i < cols.size(); ++i) {
        const std::string& f = cols[i];
        if (f.rfind("line:", 0) == 0) out.first = std::stoi(f.substr(5));
        else if (f.rfind("end:", 0) == 0) out.last = std::stoi(f.substr(4));
        else if (f.rfind("class:", 0) == 0 || f.rfind("struct:", 0) == 0 || f.rfind("function:", 0) == 0)
            scope = f.substr(f.find(':') + 1);
    }
    if (out.first == 0 || out.last < out.first) return false;
    out.file = std::filesystem::relative(cols[1], root).string();
    out.name = cols[0].rfind("__anon", 0) == 0 ? "lambda in " + scope : (scope.empty() ? "" : scope + "::") + cols[0];
    return true;
}

// Every function (and lambda) defined in the .h and .cpp files of `folders` under root.
// Throws when ctags cannot be run, so a missing tool is a failure, not a pass.
inline std::vector<FunctionSpan> functionSpans(const std::filesystem::path& root, const std::vector<std::string>& folders) {
    namespace fs = std::filesystem;
    const fs::path list = fs::temp_directory_path() / ("cy-functions-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(list);
        for (const std::string& folder : folders) {
            if (!fs::is_directory(root / folder)) continue;
            for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
                const auto ext = entry.path().extension();
                if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) out << entry.path().string() << "\n";
            }
        }
    }
    std::string quoted = "'";
    for (char c : list.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string command = "ctags -f - --fields=+ne --kinds-C++=f --language-force=C++ -L " + quoted + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("could not run ctags");
    std::vector<FunctionSpan> spans;
    std::string line;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        line.pop_back();
        FunctionSpan s;
        if (parseTag(line, root, s)) spans.push_back(s);
        line.clear();
    }
    const int status = ::pclose(pipe);
    fs::remove(list);
    if (status != 0) throw std::runtime_error("ctags failed (universal-ctags is installed by scripts/deps.sh)");
    return spans;
}

// A describe() block, or a lambda inside one.
inline bool isDescribe(const FunctionSpan& s) {
    static const std::regex describe("(^|::| )describe(::|$)");
    return std::regex_search(s.name, describe);
}

// "file:line: function is N lines (at most 80)" for every function over the limit;
// describe() blocks, and what the allow-list names, aside.
inline std::vector<std::string> longFunctions(const std::filesystem::path& root,
                                              const std::vector<std::string>& folders = checkedFolders(),
                                              const std::set<std::string>& allowed = longFunctionsAllowed()) {
    std::vector<std::string> found;
    for (const FunctionSpan& s : functionSpans(root, folders)) {
        if (s.lines() <= kLongestFunction || isDescribe(s) || allowed.count(s.file + ":" + s.name)) continue;
        found.push_back(s.file + ":" + std::to_string(s.first) + ": " + s.name + " is " + std::to_string(s.lines()) +
                        " lines (at most " + std::to_string(kLongestFunction) + ")");
    }
    return found;
}

// Allow-list entries that name no function over the limit any more: each one is
// struck off once its function has been split, so the list only shrinks.
inline std::vector<std::string> staleAllowances(const std::filesystem::path& root,
                                                const std::vector<std::string>& folders = checkedFolders(),
                                                const std::set<std::string>& allowed = longFunctionsAllowed()) {
    std::set<std::string> left = allowed;
    for (const FunctionSpan& s : functionSpans(root, folders))
        if (s.lines() > kLongestFunction) left.erase(s.file + ":" + s.name);
    std::vector<std::string> found;
    for (const std::string& a : left) found.push_back(a + " is no longer over " + std::to_string(kLongestFunction) +
                                                      " lines: strike it off the allow-list");
    return found;
}

}  // namespace cy::test
