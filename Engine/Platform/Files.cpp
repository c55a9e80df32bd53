/*
 * Wraps POSIX file calls so that each failure becomes a text built from errno, with an empty text
 * meaning success. Descriptors are held by a small owner that closes them on every return path,
 * and the writing functions share one loop that copes with partial writes.
 */
#include "Engine/Platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuv::files {
namespace {

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// If 4 of 10 bytes are taken, the next round offers the other 6. On false, errno still holds the
// cause for the caller's message.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::string MakePrivateDirectory(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    // Set explicitly because the folder may already exist with a wider mode. Parents created on
    // the way keep their default mode.
    if (::chmod(dir.c_str(), 0700) != 0) return Errno("cannot set the mode of " + dir.string());
    return {};
}

std::string WriteAtomically(const std::filesystem::path& path, std::string_view content) {
    // The temporary file sits beside the target, since rename cannot cross file systems.
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (f.fd < 0) return Errno("cannot open " + tmp.string());
        // The mode given to open applies only to a new file, so fchmod also covers a leftover one.
        // The data is synced before the rename so that a power loss cannot leave the new name on
        // unwritten content.
        if (::fchmod(f.fd, 0600) != 0 || !WriteAll(f.fd, content) || ::fsync(f.fd) != 0) {
            // Built before unlink, which may overwrite errno.
            std::string error = Errno("cannot write " + tmp.string());
            ::unlink(tmp.c_str());
            return error;
        }
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        std::string error = Errno("cannot rename " + tmp.string());
        ::unlink(tmp.c_str());
        return error;
    }
    const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
    Fd d(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Makes the rename itself durable. A failure here is not reported, as the new content is
    // already in place.
    if (d.fd >= 0) ::fsync(d.fd);
    return {};
}

// An empty file yields an empty string, which differs from no value. A read that fails halfway
// discards what it had.
std::optional<std::string> ReadWhole(const std::filesystem::path& path, std::string& error) {
    error.clear();
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) {
        if (errno != ENOENT) error = Errno("cannot open " + path.string());
        return std::nullopt;
    }
    std::string out;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Errno("cannot read " + path.string());
            return std::nullopt;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

std::string AppendLine(const std::filesystem::path& path, std::string_view line) {
    Fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (f.fd < 0) return Errno("cannot open " + path.string());
    // Text and newline are joined so they normally go out in a single appending write.
    std::string text(line);
    text += '\n';
    if (!WriteAll(f.fd, text)) return Errno("cannot write " + path.string());
    return {};
}

std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& suffix, std::string& error) {
    error.clear();
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path target = path.string() + "." + suffix + "-" + std::to_string(n);
        std::error_code ec;
        // The link itself is examined, so a dangling symlink counts as taken. With suffix "old"
        // and a.txt.old-1 present, a.txt becomes a.txt.old-2.
        if (std::filesystem::symlink_status(target, ec).type() != std::filesystem::file_type::not_found) continue;
        if (::rename(path.c_str(), target.c_str()) != 0) {
            error = Errno("cannot move " + path.string() + " aside");
            return {};
        }
        return target;
    }
    error = "no free name to move " + path.string() + " aside";
    return {};
}

}  // namespace zuv::files
