/*
 * Loads a file into a string through one descriptor: open, fstat, then a read loop up to end of
 * file. Once the open succeeds, each return closes the descriptor first. A refusal or error
 * returns a fresh result from failed(), so bytes gathered before it are dropped.
 */
#include "engine/storage/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::string notRegularReason(unsigned mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "of another kind";
    return std::string("not a regular file (") + kind + ")";
}

namespace {

FileRead failed(FileRead::Outcome outcome, std::string error) {
    FileRead out;
    out.outcome = outcome;
    out.error = std::move(error);
    return out;
}

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Copied at once, since the lstat below may overwrite errno.
        const int openErrno = errno;
        struct stat link {};
        // open() follows links and lstat() does not, so an lstat that succeeds here means a link
        // whose target is gone. The two must stay apart: Settings::load() takes Missing as a quiet
        // start with defaults, but sets a Failed file aside.
        if (openErrno == ENOENT && ::lstat(path.c_str(), &link) != 0)
            return failed(FileRead::Outcome::Missing, std::strerror(openErrno));
        if (openErrno == ENOENT)
            return failed(FileRead::Outcome::Failed,
                          "a link to nothing (" + std::string(std::strerror(openErrno)) + ")");
        return failed(FileRead::Outcome::Failed, std::strerror(openErrno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int statErrno = errno;
        ::close(fd);
        return failed(FileRead::Outcome::Failed, std::strerror(statErrno));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(FileRead::Outcome::NotRegular, notRegularReason(st.st_mode));
    }
    // Closes fd itself, so a caller must return its result at once.
    const auto tooLarge = [&] {
        ::close(fd);
        return failed(FileRead::Outcome::TooLarge,
                      "larger than " + std::to_string(maxBytes) + " bytes");
    };
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();

    FileRead out;
    // The size is only a hint: the file may grow while it is read, and some
    // (under /proc) say 0.
    out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[64 * 1024];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int readErrno = errno;
            ::close(fd);
            return failed(FileRead::Outcome::Failed, std::strerror(readErrno));
        }
        if (n == 0) break;
        // Checked before appending, so bytes never outgrows maxBytes. With a limit of 100000 and
        // full buffers, the first 65536 bytes are kept and the second read, making 131072, is
        // refused; exactly 100000 would pass.
        if (out.bytes.size() + static_cast<std::size_t>(n) > maxBytes) return tooLarge();
        out.bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.outcome = FileRead::Outcome::Read;
    return out;
}

}  // namespace engine
