#pragma once
// Wire frames: a 4-byte big-endian payload length followed by the payload (one
// JSON object). The length is capped so that a peer can never make us buffer
// more than one bounded frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gameserver/protocol/Limits.h"

namespace gameserver {

inline constexpr std::size_t kFrameHeaderSize = 4;

// Header + payload. The payload must not exceed kMaxFramePayload (asserted);
// encoders of large lists split them before they get here.
std::string encodeFrame(std::string_view payload);

// Incremental decoder: feed it bytes as they arrive, then take complete frames.
class FrameDecoder {
public:
    enum class Status { Frame, NeedMore, TooLarge };

    void feed(const char* data, std::size_t size);
    // Frame: `payload` holds the next payload. TooLarge is sticky: once a header
    // announces more than kMaxFramePayload the stream cannot be trusted again.
    Status next(std::string& payload);

    std::size_t buffered() const { return buffer_.size() - offset_; }
    // Length announced by the header that made next() return TooLarge.
    std::uint32_t rejectedSize() const { return rejectedSize_; }
    // Gives back memory held for a large frame once the buffer is drained.
    void releaseIdleMemory();

private:
    std::string buffer_;
    std::size_t offset_ = 0;
    std::uint32_t rejectedSize_ = 0;
    bool broken_ = false;
};

}  // namespace gameserver
