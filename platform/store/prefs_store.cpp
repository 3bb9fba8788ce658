// Temporary in-memory store until the SQLite one lands.
#include "platform/store/prefs_store.h"

#include <map>

namespace cy {
namespace {
class MemoryStore : public PrefsStore {
public:
    int getInt(std::string_view k) const override { auto it = i_.find(std::string(k)); return it == i_.end() ? 0 : it->second; }
    float getFloat(std::string_view k) const override { auto it = f_.find(std::string(k)); return it == f_.end() ? 0 : it->second; }
    bool hasKey(std::string_view k) const override { return i_.count(std::string(k)) || f_.count(std::string(k)); }
    void setInt(std::string_view k, int v) override { f_.erase(std::string(k)); i_[std::string(k)] = v; }
    void setFloat(std::string_view k, float v) override { i_.erase(std::string(k)); f_[std::string(k)] = v; }
    void deleteKey(std::string_view k) override { i_.erase(std::string(k)); f_.erase(std::string(k)); }
    void deleteAll() override { i_.clear(); f_.clear(); }
    void flush() override {}
    std::size_t size() const override { return i_.size() + f_.size(); }
private:
    std::map<std::string, int> i_;
    std::map<std::string, float> f_;
};
}  // namespace
std::unique_ptr<PrefsStore> PrefsStore::open(const std::filesystem::path&, Warn) { return std::make_unique<MemoryStore>(); }
std::unique_ptr<PrefsStore> PrefsStore::inMemory() { return std::make_unique<MemoryStore>(); }
}  // namespace cy
