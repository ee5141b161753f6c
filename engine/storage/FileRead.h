#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// What became of one readRegularFile.
struct FileRead {
    enum class Outcome {
        Read,        // bytes holds the whole file
        Missing,     // nothing at all has the name
        NotRegular,  // a folder, a FIFO, a device, a socket: "not a regular file (a FIFO)"
        TooLarge,    // more than the limit: "larger than <limit> bytes"
        Failed,      // error holds the system's reason (a link to nothing, a loop, ...)
    };
    Outcome outcome = Outcome::Failed;
    std::string bytes;
    std::string error;  // unless Read: why, for a log line

    explicit operator bool() const { return outcome == Outcome::Read; }
};

// Reads a whole file of at most maxBytes into memory. Only a regular file (or
// a link to one) is read: the file is opened without waiting, so a FIFO or a
// device in its place blocks nobody, and is checked once open, so the answer
// is about the file that was read and not about the name a moment before. A
// file longer than the limit is refused, at once when its size says so and
// otherwise (a file that grows, or says 0) after reading one buffer past it.
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// "not a regular file (a FIFO)" and the like, for a file of this st_mode.
std::string notRegularReason(unsigned mode);

}  // namespace engine
