#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/layers/function_lengths.h"

namespace cy::test {
namespace {

namespace fs = std::filesystem;

TEST(FunctionLengths, NoFunctionInTheGameIsTooLong) {
    for (const std::string& v : longFunctions(CY_SOURCE_ROOT)) ADD_FAILURE() << v;
}

// A function of `lines` lines, signature and closing brace included.
std::string function(const std::string& signature, int lines, const std::string& indent = "") {
    std::string text = indent + signature + " {\n";
    for (int i = 0; i < lines - 2; ++i) text += indent + "    step(" + std::to_string(i) + ");\n";
    return text + indent + "}\n";
}

// The checker itself: it finds a long function or method by file, name and length,
// and passes the limit itself, describe() blocks, unchecked folders and allowed names.
TEST(FunctionLengths, FindsALongFunction) {
    const fs::path root = fs::temp_directory_path() / ("cy-lengths-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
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
    fs::remove_all(root);
}

}  // namespace
}  // namespace cy::test
