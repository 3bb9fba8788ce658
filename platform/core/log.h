// The game's log: plain debug lines. Tests read the captured lines back.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cy {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void info(std::string line) { write(LogLevel::Info, std::move(line)); }
    void warning(std::string line) { write(LogLevel::Warning, std::move(line)); }
    void error(std::string line) { write(LogLevel::Error, std::move(line)); }
    void write(LogLevel level, std::string line);

    // Every line also goes to these (stderr, a log file).
    void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }

    // The most recent lines, oldest first.
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;  // any kept line contains text
    std::size_t count(std::string_view exactLine) const;
    std::size_t errorCount() const { return errors_; }
    void clear() { lines_.clear(); errors_ = 0; }

private:
    std::deque<std::string> lines_;
    std::vector<Sink> sinks_;
    std::size_t capacity_ = 4096;
    std::size_t errors_ = 0;
};

}  // namespace cy
