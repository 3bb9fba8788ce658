#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cy {

bool readFileCapped(const std::filesystem::path& file, std::size_t maxBytes, std::string& out, std::string& error) {
    // Non-blocking, so opening a FIFO with no writer returns at once; fstat then refuses it.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    if (fstat(fd, &st) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
    } else if (std::size_t(st.st_size) > maxBytes) {
        error = "is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(maxBytes) + ")";
    } else {
        // The size may change while we read: never take more than the cap.
        out.clear();
        char buf[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 && out.size() <= maxBytes) out.append(buf, std::size_t(n));
        if (n < 0) error = std::string("cannot be read: ") + std::strerror(errno);
        else if (out.size() > maxBytes) error = "is too large (more than " + std::to_string(maxBytes) + " bytes)";
        else ok = true;
    }
    ::close(fd);
    return ok;
}

}  // namespace cy
