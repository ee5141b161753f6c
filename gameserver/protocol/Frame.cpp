/*
 * Puts a length header in front of a payload and cuts a received byte stream back into payloads.
 * The decoder appends each chunk to one buffer and moves offset_ past every frame taken, so taking
 * a frame does not shift the bytes behind it. The caller feeds a chunk, then calls next() until it
 * stops returning Frame; after a refused header further bytes are ignored.
 */
#include "gameserver/protocol/Frame.h"

#include <cassert>

namespace gameserver {

std::string encodeFrame(std::string_view payload) {
    assert(payload.size() <= kMaxFramePayload);
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out;
    out.reserve(kFrameHeaderSize + payload.size());
    out.push_back(static_cast<char>((n >> 24) & 0xff));
    out.push_back(static_cast<char>((n >> 16) & 0xff));
    out.push_back(static_cast<char>((n >> 8) & 0xff));
    out.push_back(static_cast<char>(n & 0xff));
    out.append(payload);
    return out;
}

void FrameDecoder::feed(const char* data, std::size_t size) {
    if (broken_ || size == 0) return;
    // Compact before growing so a long-lived connection does not keep consumed bytes.
    if (offset_ > 0 && offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    } else if (offset_ > 4096 && offset_ * 2 > buffer_.size()) {
        // Erases only when the used part is the larger one: with offset_ 5000 of 9000 bytes, 4000
        // are moved to free 5000.
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(data, size);
}

FrameDecoder::Status FrameDecoder::next(std::string& payload) {
    if (broken_) return Status::TooLarge;
    const std::size_t available = buffer_.size() - offset_;
    if (available < kFrameHeaderSize) return Status::NeedMore;
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + offset_);
    const std::uint32_t n = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                            (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    if (n > kMaxFramePayload) {
        broken_ = true;
        rejectedSize_ = n;
        buffer_.clear();
        buffer_.shrink_to_fit();
        offset_ = 0;
        return Status::TooLarge;
    }
    // The header is not consumed yet, so the next call reads the same length again once more bytes
    // have come.
    if (available < kFrameHeaderSize + n) return Status::NeedMore;
    payload.assign(buffer_.data() + offset_ + kFrameHeaderSize, n);
    offset_ += kFrameHeaderSize + n;
    if (offset_ == buffer_.size()) {
        buffer_.clear();
        offset_ = 0;
    }
    return Status::Frame;
}

void FrameDecoder::releaseIdleMemory() {
    if (buffered() == 0 && buffer_.capacity() > 1024) {
        buffer_.clear();
        buffer_.shrink_to_fit();
        offset_ = 0;
    }
}

}  // namespace gameserver
