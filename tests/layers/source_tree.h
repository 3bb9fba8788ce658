// A throwaway source tree for testing the checkers: files written under a fresh
// folder, removed again when it goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace cy::test {

struct SourceTree {
    explicit SourceTree(const std::string& name)
        : root(std::filesystem::temp_directory_path() / ("cy-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root);
    }
    ~SourceTree() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void write(const std::string& file, const std::string& text) const {
        std::filesystem::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    }
    std::filesystem::path root;
};

}  // namespace cy::test
