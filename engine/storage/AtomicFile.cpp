#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

AtomicWrite failed(std::string what, int error) {
    return {AtomicWrite::Outcome::Failed, std::move(what) + ": " + std::strerror(error)};
}

}  // namespace

AtomicWrite writeFileAtomically(const fs::path& path, std::string_view bytes, bool replace,
                                const std::function<bool()>& lastLook) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // Hidden and unique per call: no listing of the folder takes it for one of
    // its files, and two writers of one name never share it.
    std::string tempName = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) return failed("cannot write a temporary file in " + folder.string(), errno);
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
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

}  // namespace engine
