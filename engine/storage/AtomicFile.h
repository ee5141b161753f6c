#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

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
// the write. The folder must exist.
AtomicWrite writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                bool replace, const std::function<bool()>& lastLook = {});

}  // namespace engine
