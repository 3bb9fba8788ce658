/*
 * Writes lines to an append-only file and holds them in memory while the file refuses them. append
 * sends a line straight to writeLine when the file is healthy; otherwise the line joins pending_,
 * and flushPending reopens the file if needed and drains the queue in order, prompted by append or
 * tick once kReopenSeconds have passed. writeLine rotates the file at its size limit, and sync
 * pushes written data to disk. fd_, size_, failing_ and dirty_ carry the state between these
 * steps; size_ has to match the file's length, because a partial write is cut back to it.
 */
#include "platform/services/outbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

namespace cy {

namespace fs = std::filesystem;

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string errnoText() { return std::strerror(errno); }

// Where the last newline of the file is, reading back from its end; -1 when none.
off_t lastNewline(int fd, off_t size) {
    char buf[64 * 1024];
    off_t end = size;
    while (end > 0) {
        off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof buf));
        // Blocks are read from the end back: 100000 bytes are searched as 34464 to 100000, then 0
        // to 34464. The result is an offset in the whole file, hence start + i.
        ssize_t n = ::pread(fd, buf, static_cast<std::size_t>(end - start), start);
        if (n <= 0) return -1;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buf[i] == '\n') return start + i;
        end = start;
    }
    return -1;
}

}  // namespace

Outbox::Outbox(std::optional<fs::path> file, std::uint64_t maxBytes, Warn warn, Clock clock)
    : file_(std::move(file)), maxBytes_(std::max<std::uint64_t>(maxBytes, 1)), warn_(std::move(warn)),
      clock_(clock ? std::move(clock) : Clock(steadySeconds)) {
    // Set one interval back, so the first line written is due for a sync at once.
    lastSync_ = clock_() - kSyncSeconds;
    if (file_) open();
}

Outbox::~Outbox() {
    if (!pending_.empty()) flushPending();
    sync();
    // What the last attempt could not write counts as lost. Without a file nothing is queued or
    // counted, so file_ is not read below.
    if (!pending_.empty()) lost_ += pending_.size();
    if (lost_ > 0 && warn_)
        warn_("outbox: " + std::to_string(lost_) + " reports of this run could not be written to " + file_->string());
    close();
}

bool Outbox::open() {
    lastAttempt_ = clock_();
    std::error_code ec;
    fs::create_directories(file_->parent_path(), ec);
    struct stat st {};
    if (::stat(file_->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        trouble("it is not a regular file");
        return false;
    }
    fd_ = ::open(file_->c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        trouble(errnoText());
        return false;
    }
    if (!repairTail()) {
        close();
        return false;
    }
    // Read again after the repair, which may have added a newline or shortened the file.
    if (::fstat(fd_, &st) == 0) size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

// A run that died mid-write can leave a last line without its newline; the next
// line must not be glued to it. A whole record only lost its newline: keep it.
bool Outbox::repairTail() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size == 0) return true;
    char last = 0;
    if (::pread(fd_, &last, 1, st.st_size - 1) != 1 || last == '\n') return true;
    // After {"a":1} and its newline, an unfinished {"b":2 starts at 8 in a file of 14 bytes, so
    // the file is cut back to 8. Had the closing brace been there, only a newline would be added.
    // A tail over 1 MiB counts as torn without being parsed.
    off_t cut = lastNewline(fd_, st.st_size) + 1;
    std::string tail(static_cast<std::size_t>(std::min<off_t>(st.st_size - cut, 1 << 20)), '\0');
    bool whole = st.st_size - cut <= (1 << 20) &&
                 ::pread(fd_, tail.data(), tail.size(), cut) == static_cast<ssize_t>(tail.size()) &&
                 nlohmann::json::accept(tail);
    bool repaired = whole ? ::write(fd_, "\n", 1) == 1 : ::ftruncate(fd_, cut) == 0;
    if (!repaired) {
        trouble("its torn last line could not be repaired: " + errnoText());
        return false;
    }
    ::fdatasync(fd_);
    if (!whole && warn_)
        warn_("outbox: " + file_->string() + ": dropped a torn last line (" + std::to_string(st.st_size - cut) +
              " bytes) left by an interrupted run");
    return true;
}

void Outbox::append(std::string line) {
    ++total_;
    recent_.push_back(line);
    if (recent_.size() > kRecentLines) recent_.pop_front();
    if (!file_) return;
    // A line may not overtake the held ones, so it queues behind them even if the file would take
    // it now. With the queue full, the new line is the one dropped.
    if (fd_ < 0 || failing_ || !pending_.empty()) {
        if (pending_.size() < kPendingLines) pending_.push_back(std::move(line));
        else ++lost_;
        if (clock_() - lastAttempt_ >= kReopenSeconds) flushPending();
    } else if (!writeLine(line)) {
        trouble(errnoText());
        pending_.push_back(std::move(line));
    }
    if (dirty_ && clock_() - lastSync_ >= kSyncSeconds) sync();
}

void Outbox::tick() {
    if (file_ && (fd_ < 0 || failing_ || !pending_.empty()) && clock_() - lastAttempt_ >= kReopenSeconds)
        flushPending();
    if (dirty_ && clock_() - lastSync_ >= kSyncSeconds) sync();
}

void Outbox::sync() {
    if (fd_ < 0 || !dirty_) return;
    ::fdatasync(fd_);
    dirty_ = false;
    lastSync_ = clock_();
    ++syncs_;
}

// One write per line, so a crash leaves at most the last line torn; a short
// write is cut off again so the next line starts on its own.
bool Outbox::writeLine(const std::string& line) {
    std::string buf = line + '\n';
    // With a limit of 100 and 90 bytes used, a line of 15 and its newline make 106 and rotate
    // first. An empty file is not rotated, so a line longer than the limit still gets written.
    if (size_ > 0 && size_ + buf.size() > maxBytes_) rotate();
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < buf.size()) {
        ssize_t n = ::write(fd_, buf.data() + done, buf.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Kept because ftruncate may change errno, which append reads for its message.
            int err = n < 0 ? errno : ENOSPC;
            if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {}
            errno = err;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    size_ += buf.size();
    dirty_ = true;
    return true;
}

void Outbox::flushPending() {
    lastAttempt_ = clock_();
    if (fd_ < 0 && !open()) return;
    std::uint64_t held = pending_.size();
    while (!pending_.empty()) {
        if (!writeLine(pending_.front())) {
            failing_ = true;
            return;
        }
        // Removed only once written, so a failure leaves this line at the front for the next try.
        pending_.pop_front();
    }
    if (failing_ && warn_)
        warn_("outbox: " + file_->string() + " is written again (" + std::to_string(held) + " held reports written, " +
              std::to_string(lost_) + " lost)");
    failing_ = false;
}

void Outbox::rotate() {
    sync();
    close();
    std::error_code ec;
    auto numbered = [&](int i) { return fs::path(file_->string() + "." + std::to_string(i)); };
    // From the oldest down, so each file moves before its name is taken: .3 replaces .4, then .2
    // becomes .3. Failures here, such as a missing number, are ignored, as the next rename resets
    // ec.
    for (int i = kRotatedFiles - 1; i >= 1; --i) fs::rename(numbered(i), numbered(i + 1), ec);
    fs::rename(*file_, numbered(1), ec);
    if (ec && !rotateWarned_ && warn_) {
        rotateWarned_ = true;
        warn_("outbox: " + file_->string() + " could not be rotated (" + ec.message() + "); it grows past its limit");
    }
    if (!ec) ++rotations_;
    open();
}

void Outbox::trouble(const std::string& what) {
    failing_ = true;
    lastAttempt_ = clock_();
    if (warned_ || !warn_) return;
    warned_ = true;
    warn_("outbox: cannot write " + file_->string() + ": " + what + "; up to " + std::to_string(kPendingLines) +
          " reports are held until it can be written, the rest are counted as lost");
}

void Outbox::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<std::size_t> Outbox::find(std::size_t from, std::string_view text) const {
    // The number of the oldest line kept: with 1500 appended and 1000 kept it is 500, and a search
    // from 200 starts there.
    std::size_t first = total_ - recent_.size();
    for (std::size_t i = std::max(from, first); i < total_; ++i)
        if (recent_[i - first].find(text) != std::string::npos) return i;
    return std::nullopt;
}

}  // namespace cy
