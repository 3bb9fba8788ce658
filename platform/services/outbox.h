// An append-only file of JSON lines that survives crashes: one write per line,
// a torn last line repaired on open, fsync at least once a second and on close,
// rotation past a size, and a file that cannot be written reported once while
// the lost lines are counted. Only the latest lines stay in memory.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cy {

class Outbox {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = 10u * 1024 * 1024;
    static constexpr int kRotatedFiles = 4;           // outbox.jsonl.1 (newest) .. .4
    static constexpr std::size_t kRecentLines = 1000; // kept in memory for scripts and tests
    static constexpr std::size_t kPendingLines = 1000;  // held while the file cannot be written
    static constexpr double kSyncSeconds = 1;
    static constexpr double kReopenSeconds = 5;

    using Warn = std::function<void(const std::string&)>;
    using Clock = std::function<double()>;  // seconds, monotonic

    // `file` empty keeps the lines in memory only.
    explicit Outbox(std::optional<std::filesystem::path> file, std::uint64_t maxBytes = kDefaultMaxBytes,
                    Warn warn = {}, Clock clock = {});
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // One line, without its newline.
    void append(std::string line);
    // Called every frame: syncs what a second has left unsynced, retries a lost file.
    void tick();
    void sync();

    // The latest lines of this run (at most kRecentLines), and every line's number.
    const std::deque<std::string>& recent() const { return recent_; }
    std::size_t total() const { return total_; }
    // The number of the first line at or after `from` that contains `text`.
    std::optional<std::size_t> find(std::size_t from, std::string_view text) const;

    const std::optional<std::filesystem::path>& file() const { return file_; }
    bool writable() const { return fd_ >= 0 && !failing_; }
    std::uint64_t lost() const { return lost_; }      // lines that never reached the file
    std::uint64_t syncs() const { return syncs_; }
    std::uint64_t rotations() const { return rotations_; }

private:
    bool open();
    bool repairTail();
    bool writeLine(const std::string& line);
    void flushPending();
    void rotate();
    void trouble(const std::string& what);
    void close();

    std::optional<std::filesystem::path> file_;
    std::uint64_t maxBytes_;
    Warn warn_;
    Clock clock_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool dirty_ = false, failing_ = false, warned_ = false, rotateWarned_ = false;
    double lastSync_ = 0, lastAttempt_ = 0;
    std::deque<std::string> recent_, pending_;
    std::size_t total_ = 0;
    std::uint64_t lost_ = 0, syncs_ = 0, rotations_ = 0;
};

}  // namespace cy
