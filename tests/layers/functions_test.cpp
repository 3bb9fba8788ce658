#include <algorithm>

#include <gtest/gtest.h>

#include "tests/layers/function_lengths.h"
#include "tests/layers/source_tree.h"

namespace cy::test {
namespace {

namespace fs = std::filesystem;

TEST(FunctionLengths, NoFunctionInTheGameIsTooLong) {
    for (const std::string& v : longFunctions(CY_SOURCE_ROOT)) ADD_FAILURE() << v;
    for (const std::string& v : staleAllowances(CY_SOURCE_ROOT)) ADD_FAILURE() << v;
}

// A function of `lines` lines, signature and closing brace included.
std::string function(const std::string& signature, int lines, const std::string& indent = "") {
    std::string text = indent + signature + " {\n";
    for (int i = 0; i < lines - 2; ++i) text += indent + "    step(" + std::to_string(i) + ");\n";
    return text + indent + "}\n";
}

// The checker itself: it finds a long function or method by file, name and length,
// and passes the limit itself, describe() blocks, unchecked folders and allowed names;
// an allowed name no longer over the limit is reported.
TEST(FunctionLengths, FindsALongFunction) {
    const SourceTree tree("lengths");
    const fs::path& root = tree.root;
    auto write = [&](const std::string& file, const std::string& text) { tree.write(file, text); };
    write("shell/long.cpp", "namespace cy {\n" + function("void tooLong()", 81) + function("void atLimit()", 80) + "}\n");
    write("crane/machine.h", "namespace cy {\nstruct Machine {\n" +
                                 function("template <class B> static void describe(B& t)", 120, "    ") +
                                 function("void inlineLong()", 90, "    ") + "};\n}\n");
    write("app/kept.cpp", function("int keptLong()", 95));
    write("tests/elsewhere.cpp", function("void notChecked()", 200));

    std::vector<std::string> found = longFunctions(root, {"app", "shell", "crane"}, {"app/kept.cpp:keptLong"});
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {
        "crane/machine.h:123: cy::Machine::inlineLong is 90 lines (at most 80)",
        "shell/long.cpp:2: tooLong is 81 lines (at most 80)",
    };
    EXPECT_EQ(found, expected);
    // An allowed function that has been split is reported, so the allow-list only shrinks.
    const std::vector<std::string> stale =
        staleAllowances(root, {"app", "shell"}, {"app/kept.cpp:keptLong", "shell/long.cpp:atLimit"});
    EXPECT_EQ(stale, std::vector<std::string>{"shell/long.cpp:atLimit is no longer over 80 lines: strike it off the allow-list"});
}

}  // namespace
}  // namespace cy::test
