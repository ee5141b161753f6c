#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::mutex& faultMutex() {
    static std::mutex m;
    return m;
}
std::optional<WriteFault>& fault() {
    static std::optional<WriteFault> f;
    return f;
}

// How many bytes of a file of this name may still be written before the fault
// set for it strikes, and its errno; nothing when none is set.
std::optional<std::pair<std::uintmax_t, int>> faultFor(const fs::path& path) {
    std::lock_guard lock(faultMutex());
    if (!fault() || fault()->name != path.filename().string()) return std::nullopt;
    return std::pair{fault()->after, fault()->error};
}

bool writeAll(int fd, std::string_view data, std::optional<std::pair<std::uintmax_t, int>>& limit) {
    std::size_t done = 0;
    while (done < data.size()) {
        std::size_t size = data.size() - done;
        if (limit) {
            if (limit->first == 0) {
                errno = limit->second;
                return false;
            }
            if (size > limit->first) size = static_cast<std::size_t>(limit->first);
        }
        const ssize_t n = ::write(fd, data.data() + done, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
        if (limit) limit->first -= static_cast<std::uintmax_t>(n);
    }
    return true;
}

AtomicWrite failed(std::string what, int error) {
    return {AtomicWrite::Outcome::Failed, std::move(what) + ": " + std::strerror(error)};
}

}  // namespace

AtomicWrite writeFileAtomically(const fs::path& path, std::string_view bytes, bool replace,
                                const std::function<bool()>& lastLook) {
    return writeFileAtomically(path, {bytes}, replace, lastLook);
}

AtomicWrite writeFileAtomically(const fs::path& path,
                                std::initializer_list<std::string_view> pieces, bool replace,
                                const std::function<bool()>& lastLook) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // Hidden and unique per call: no listing of the folder takes it for one of
    // its files, and two writers of one name never share it.
    std::string tempName = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) return failed("cannot write a temporary file in " + folder.string(), errno);
    std::optional<std::pair<std::uintmax_t, int>> limit = faultFor(path);
    bool written = true;
    for (const std::string_view piece : pieces) written = written && writeAll(fd, piece, limit);
    written = written && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(tempName.c_str());
        return failed("cannot write " + tempName, writeErrno);
    }
    if (lastLook && !lastLook()) {
        ::unlink(tempName.c_str());
        return {AtomicWrite::Outcome::Abandoned, {}};
    }

    if (replace) {
        if (::rename(tempName.c_str(), path.c_str()) != 0) {
            const int renameErrno = errno;
            ::unlink(tempName.c_str());
            return failed("cannot replace " + path.string(), renameErrno);
        }
    } else {
        // link() gives the name only while it is free, so a file saved in the
        // same moment by another process is never replaced.
        if (::link(tempName.c_str(), path.c_str()) != 0) {
            const int linkErrno = errno;
            if (linkErrno == EEXIST) {
                ::unlink(tempName.c_str());
                return {AtomicWrite::Outcome::NameTaken, {}};
            }
            // A file system without hard links: rename, after a look that the
            // name is free.
            std::error_code ec;
            const bool taken = fs::exists(path, ec) || ec;
            if (taken || ::rename(tempName.c_str(), path.c_str()) != 0) {
                const int renameErrno = errno;
                ::unlink(tempName.c_str());
                if (taken && !ec) return {AtomicWrite::Outcome::NameTaken, {}};
                return failed("cannot write " + path.string(), ec ? ec.value() : renameErrno);
            }
        }
        ::unlink(tempName.c_str());
    }

    // The new name itself must reach the disk, or a crash could bring back the
    // old file, or none.
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0)
        Log::warning("cannot sync the folder " + folder.string() + ": " + std::strerror(errno));
    if (dfd >= 0) ::close(dfd);
    return {AtomicWrite::Outcome::Written, {}};
}

std::optional<fs::path> renameToFreeName(const fs::path& from,
                                         const std::function<fs::path(int)>& nameFor, int tries,
                                         std::error_code& ec) {
    ec.clear();
    for (int n = 0; n < tries; ++n) {
        const fs::path to = nameFor(n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return to;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            ec.assign(errno, std::generic_category());
            return std::nullopt;
        }
        // A file system that cannot refuse to replace: look first. lstat,
        // so that a link leading nowhere still counts as taken.
        struct stat st {};
        if (::lstat(to.c_str(), &st) == 0) continue;
        if (errno != ENOENT || ::rename(from.c_str(), to.c_str()) != 0) {
            ec.assign(errno, std::generic_category());
            return std::nullopt;
        }
        return to;
    }
    ec = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

std::optional<std::uintmax_t> freeBytes(const fs::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uintmax_t>(st.f_bavail) * st.f_frsize;
}

void setWriteFault(std::optional<WriteFault> f) {
    std::lock_guard lock(faultMutex());
    fault() = std::move(f);
}

std::string setAsideStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace engine
