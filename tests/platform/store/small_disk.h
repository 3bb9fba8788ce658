// A tmpfs of a given size on a fresh folder, mounted in a mount namespace of this test process's
// own, so nothing is left mounted if the test dies. Needs root, or user namespaces as anyone else;
// ok() tells whether it could be made.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cy::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) {
        if (!ownNamespace()) return;
        std::string tmpl = (std::filesystem::temp_directory_path() / "cy-disk-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        path_ = tmpl;
        std::string opts = "size=" + std::to_string(bytes) + ",mode=0777";
        mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, opts.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove(path_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes every free byte with a filler file; unfill() gives them back.
    void fill() {
        int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0) return;
        std::vector<char> block(64 * 1024, 'x');
        for (std::size_t n = block.size(); n > 0; n /= 2)
            while (::write(fd, block.data(), n) == ssize_t(n)) {
            }
        ::close(fd);
    }
    void unfill() {
        std::error_code ec;
        std::filesystem::remove(filler(), ec);
    }
    bool setReadOnly(bool readOnly) {
        unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return mount("tmpfs", path_.c_str(), "tmpfs", flags, nullptr) == 0;
    }

private:
    std::filesystem::path filler() const { return path_ / ".filler"; }

    // Once per process: a private mount namespace (and, without root, a user namespace to own it).
    static bool ownNamespace() {
        static const bool done = [] {
            uid_t uid = geteuid();
            gid_t gid = getegid();
            if (uid == 0 ? unshare(CLONE_NEWNS) != 0 : unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
            if (uid != 0) {
                std::ofstream("/proc/self/setgroups") << "deny";
                std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
                std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
            }
            return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return done;
    }

    std::filesystem::path path_;
    bool mounted_ = false;
};

}  // namespace cy::test
