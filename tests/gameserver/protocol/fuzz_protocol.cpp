// libFuzzer target for the frame decoder and the message parsers. The input is
// a byte stream as a socket would deliver it, cut into reads at places taken
// from the input itself. Every decoded message must survive a round trip
// through the encoder unchanged; nothing may crash, leak or throw.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gameserver/protocol/Frame.h"
#include "gameserver/protocol/Messages.h"

namespace {
template <class Message, class Decode>
void roundTrip(const std::string& payload, Decode decode) {
    auto first = decode(payload);
    if (!first.ok()) return;
    const std::string again = gameserver::encode(first.value());
    auto second = decode(again);
    if (!second.ok() || !(second.value() == first.value())) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The whole input as one payload.
    roundTrip<gameserver::ClientMessage>(
        input, [](const std::string& s) { return gameserver::decodeClientMessage(s); });
    roundTrip<gameserver::ServerMessage>(
        input, [](const std::string& s) { return gameserver::decodeServerMessage(s); });

    // The input as a stream of frames, fed in uneven pieces.
    gameserver::FrameDecoder decoder;
    std::string payload;
    std::size_t pos = 0, step = size > 0 ? (data[0] % 7) + 1 : 1;
    while (pos < size) {
        const std::size_t n = std::min(step, size - pos);
        decoder.feed(input.data() + pos, n);
        pos += n;
        step = step * 3 % 11 + 1;
        for (;;) {
            const auto status = decoder.next(payload);
            if (status == gameserver::FrameDecoder::Status::TooLarge) return 0;
            if (status == gameserver::FrameDecoder::Status::NeedMore) break;
            if (payload.size() > gameserver::kMaxFramePayload) std::abort();
            roundTrip<gameserver::ClientMessage>(
                payload, [](const std::string& s) { return gameserver::decodeClientMessage(s); });
            roundTrip<gameserver::ServerMessage>(
                payload, [](const std::string& s) { return gameserver::decodeServerMessage(s); });
        }
    }
    return 0;
}
