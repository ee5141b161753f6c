#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

// What became of one writeFileAtomically.
struct AtomicWrite {
    enum class Outcome {
        Written,    // the file holds the bytes and the name is on the disk
        NameTaken,  // not replacing, and the name already belonged to a file
        Abandoned,  // the caller's last look said no; nothing changed
        Failed,     // see error; nothing changed
    };
    Outcome outcome = Outcome::Failed;
    std::string error;  // with Failed: the step and the system's reason

    explicit operator bool() const { return outcome == Outcome::Written; }
};

// Writes bytes to a fresh hidden file beside path, makes it durable, gives it
// path's name and makes that durable too, so that a crash at any moment
// leaves either the old file or the whole new one. With replace false an
// existing file of that name is never touched (NameTaken), even when another
// process takes the name in the same moment. lastLook, when given, runs after
// the bytes are safe and just before the name changes hands: false abandons
// the write. The folder must exist. On any failure the hidden file is removed
// again, so a full disk is left as full as it was before.
AtomicWrite writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                bool replace, const std::function<bool()>& lastLook = {});
// The same with the bytes in pieces, written one after the other (a header and
// a large body, without copying them together first).
AtomicWrite writeFileAtomically(const std::filesystem::path& path,
                                std::initializer_list<std::string_view> pieces, bool replace,
                                const std::function<bool()>& lastLook = {});

// Moves `from` to the first of nameFor(0), nameFor(1), ... (at most `tries`)
// that nothing holds, never over anything: a link to nothing or a loop of
// links holds its name as a file does. The new name, or nothing with the
// reason in ec (a folder that cannot be looked into, no free name).
std::optional<std::filesystem::path> renameToFreeName(
    const std::filesystem::path& from, const std::function<std::filesystem::path(int)>& nameFor,
    int tries, std::error_code& ec);

// The time now in UTC as set-aside copies carry it in their names
// ("20270103T201500Z").
std::string setAsideStamp();

// The bytes an unprivileged writer may still put on the file system holding
// folder; nothing when the system cannot tell.
std::optional<std::uintmax_t> freeBytes(const std::filesystem::path& folder);

// A disk that fills up, for tests: while set, writeFileAtomically to a file
// named `name` (any folder) stops with errno `error` once `after` of its
// bytes are on the disk, as a full disk stops a write part of the way.
struct WriteFault {
    std::string name;
    std::uintmax_t after = 0;
    int error = 0;
};
void setWriteFault(std::optional<WriteFault> fault);

}  // namespace engine
