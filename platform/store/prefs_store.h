// PrefsStore: the device's persistent key-value store (integers and floats by
// case-sensitive key). Backed by SQLite in WAL mode.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace cy {

class PrefsStore {
public:
    using Warn = std::function<void(const std::string&)>;

    // Opens or creates the store file. `warn` gets log lines for engineers (file, key, SQLite's
    // reason); `tell` gets short lines for the player ("progress could not be saved: disk full").
    // A damaged file is salvaged: the readable keys are kept in a fresh store and the file is moved
    // aside. A file of a newer schema is left untouched, and so is one in a read-only folder (its keys
    // are read); in both cases progress lives in memory only. A file that cannot be opened at all (a
    // full disk, a lock) is tried again by retryPending() and, if it holds no keys by then, given the
    // session's progress.
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& file, Warn warn = {}, Warn tell = {});
    // A store that lives only in memory by design (tests, --data-dir :memory:); its writes succeed.
    static std::unique_ptr<PrefsStore> inMemory();

    virtual ~PrefsStore() = default;

    // A key never written (or written with the other type) reads 0.
    virtual int getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;

    // Every write takes effect in memory at once. True when it is also in the file, durable against a
    // crash of the game; false when the file could not take it: the player has been told, and the
    // change is kept and written by a later retryPending() (or at close) once the file can take it.
    virtual bool setInt(std::string_view key, int value) = 0;
    virtual bool setFloat(std::string_view key, float value) = 0;
    virtual bool deleteKey(std::string_view key) = 0;
    virtual bool deleteAll() = 0;

    // Durable against power loss; false when that failed (or changes are still waiting).
    virtual bool flush() = 0;

    // Writes the changes a failed write left waiting, at most once a second (the game calls it every
    // frame). True when nothing is left waiting; false while nothing of the session reaches a file.
    virtual bool retryPending() = 0;
    // Changes kept in memory that the file does not have yet.
    virtual std::size_t unsavedChanges() const = 0;
    // False when nothing reaches a file this session (read-only folder, newer file, no usable file).
    virtual bool saving() const = 0;

    // Number of stored keys (diagnostics and tests).
    virtual std::size_t size() const = 0;
};

}  // namespace cy
