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

    // Opens or creates the store file. A file that cannot be opened or read is
    // moved aside (the message names both paths) and a fresh store is started.
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& file, Warn warn = {});
    // A store that lives only in memory (tests, --data-dir none).
    static std::unique_ptr<PrefsStore> inMemory();

    virtual ~PrefsStore() = default;

    // A key never written (or written with the other type) reads 0.
    virtual int getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;

    // Durable against a crash of the game as soon as they return.
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;

    // Durable against power loss.
    virtual void flush() = 0;

    // Number of stored keys (diagnostics and tests).
    virtual std::size_t size() const = 0;
};

}  // namespace cy
