/*
 * Counts errors, passes each line to the sinks, then keeps it among the most recent capacity_
 * lines, so both searches miss lines already dropped.
 */
#include "platform/core/log.h"

#include <algorithm>

namespace cy {

void Log::write(LogLevel level, std::string line) {
    if (level == LogLevel::Error) ++errors_;
    for (auto& s : sinks_) s(level, line);
    // Comes after the sinks, as the move gives the text away.
    lines_.push_back(std::move(line));
    while (lines_.size() > capacity_) lines_.pop_front();
}

bool Log::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::size_t Log::count(std::string_view exactLine) const {
    return static_cast<std::size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return l == exactLine; }));
}

}  // namespace cy
