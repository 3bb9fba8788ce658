// Work done ahead on a thread while the window and its GL context come up (it
// needs no GL): reading models, painting textures. The first use of each key
// takes what was made for it; a key nobody asked for is made on the spot.
#pragma once

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace cy {

template <class Key, class Value>
class Prefetch {
public:
    Prefetch() = default;
    Prefetch(const Prefetch&) = delete;
    Prefetch& operator=(const Prefetch&) = delete;
    ~Prefetch() { workers_.clear(); }  // waits: the workers hold promises of this object's

    // Makes make(key) for each key not already pending, in order, on one thread.
    void start(const std::vector<Key>& keys, std::function<Value(const Key&)> make) {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<Key, std::promise<Value>>> jobs;
        for (const Key& k : keys)
            if (!pending_.count(k)) {
                jobs.emplace_back(k, std::promise<Value>());
                pending_[k] = jobs.back().second.get_future();
            }
        if (jobs.empty()) return;
        try {
            workers_.push_back(std::async(std::launch::async, [jobs = std::move(jobs), make]() mutable {
                for (auto& [key, promise] : jobs) {
                    try {
                        promise.set_value(make(key));
                    } catch (...) {
                        promise.set_exception(std::current_exception());
                    }
                }
            }));
        } catch (const std::system_error&) {  // no thread to spare: each is made on first use
            for (auto& job : jobs) pending_.erase(job.first);
        }
    }

    // What was made for `key` (waiting for it; rethrowing what making it threw),
    // once; nothing when it was never asked for.
    std::optional<Value> take(const Key& key) {
        std::future<Value> f;
        {
            std::lock_guard lock(mutex_);
            auto it = pending_.find(key);
            if (it == pending_.end()) return std::nullopt;
            f = std::move(it->second);
            pending_.erase(it);
        }
        return f.get();
    }

private:
    std::mutex mutex_;
    std::map<Key, std::future<Value>> pending_;
    std::vector<std::future<void>> workers_;
};

}  // namespace cy
