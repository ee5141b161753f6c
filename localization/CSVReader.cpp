/*
 * Turns the bytes of a table into records: ReadLine cuts off one physical line and has decodeUtf8
 * repair it, and ReadCSV splits it into fields, asking for more lines while a quoted field is
 * open. mOffset is the one read position and only moves forward, so direct ReadLine calls and
 * ReadCSV calls continue from each other. The fields are collected in a vector that belongs to the
 * class, so reading from a second reader overwrites the record the first one returned.
 */
#include "localization/CSVReader.h"

#include <limits>
#include <utility>

#include "engine/core/Log.h"

std::vector<std::string> CSVReader::mTemp;

namespace {

constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;

void appendReplacement(std::string& out) {
    out += "\xEF\xBF\xBD";
}

// Text from a field's first character up to (not including) end, each pair of
// quotes made one.
std::string unquote(const std::string& line, std::size_t from, std::size_t end) {
    std::string out;
    out.reserve(end - from);
    for (std::size_t i = from; i < end; ++i) {
        out += line[i];
        // The second quote of a pair is skipped: a""b gives a"b. ReadCSV passes the closing
        // quote's position as end, so that quote is not copied.
        if (line[i] == '"' && i + 1 < end && line[i + 1] == '"') ++i;
    }
    return out;
}

// Works on a line already cut at its terminator, so the line feeds put in here cannot end a
// record.
void replaceBackslashN(std::string& line) {
    std::size_t at = line.find("\\n");
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(line.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = line.find("\\n", from)) {
        out.append(line, from, at - from);
        out += '\n';
        from = at + 2;
    }
    out.append(line, from, std::string::npos);
    line = std::move(out);
}

}  // namespace

CSVReader::CSVReader(std::vector<uint8_t> bytes) : mBuffer(std::move(bytes)) {
    // Offsets are 32-bit: a table that large is not a table, and reading it
    // would overflow them.
    if (mBuffer.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        engine::Log::error("CSVReader: " + std::to_string(mBuffer.size()) +
                           " bytes is too large for a table; nothing is read");
        // With no bytes left canRead is false, and the first ReadCSV returns nullptr.
        mBuffer.clear();
    }
    // Spreadsheet programs often write a byte order mark; it is no character
    // of the header's first field.
    if (mBuffer.size() >= 3 && mBuffer[0] == 0xEF && mBuffer[1] == 0xBB && mBuffer[2] == 0xBF)
        mOffset = 3;
}

bool CSVReader::canRead() const {
    return !mBuffer.empty() && static_cast<std::size_t>(mOffset) < mBuffer.size();
}

std::optional<std::string> CSVReader::ReadLine(bool skipEmptyLines) {
    const std::size_t size = mBuffer.size();
    std::size_t pos = static_cast<std::size_t>(mOffset);
    if (skipEmptyLines)
        while (pos < size && mBuffer[pos] < 32) ++pos;
    if (pos >= size) {
        mOffset = static_cast<std::int32_t>(size);
        return std::nullopt;
    }
    std::size_t end = pos;
    while (end < size && mBuffer[end] != kCR && mBuffer[end] != kLF) ++end;
    const std::string_view raw(reinterpret_cast<const char*>(mBuffer.data()) + pos, end - pos);
    // Steps over one terminator byte only. After CR LF the LF stays: a call that skips empty lines
    // passes it as a byte below 32, while inside quotes ReadCSV steps over it itself.
    mOffset = static_cast<std::int32_t>(end < size ? end + 1 : size);
    return decodeUtf8(raw);
}

const std::vector<std::string>* CSVReader::ReadCSV() {
    mTemp.clear();
    mEndedInQuotes = false;
    std::string line;
    std::size_t start = 0;  // first character of the field being read
    std::size_t i = 0;      // scan position
    bool inQuotes = false;
    bool closed = false;  // the field's quoted value is in mTemp; skip to the next comma
    while (canRead()) {
        if (inQuotes) {
            // The field goes on: one line feed stands for the line break, so
            // the LF of a CR LF pair is not a line of its own here.
            const std::size_t at = static_cast<std::size_t>(mOffset);
            if (at > 0 && mBuffer[at - 1] == kCR && mBuffer[at] == kLF) {
                ++mOffset;
                if (!canRead()) break;
            }
            std::optional<std::string> next = ReadLine(false);
            if (!next) break;
            replaceBackslashN(*next);
            line += '\n';
            // Scanning resumes after the added line feed, while start still marks the field's
            // first character in the joined text, so unquote later gets the whole field.
            i = line.size();
            line += *next;
        } else {
            std::optional<std::string> next = ReadLine(true);
            if (!next) return nullptr;
            line = std::move(*next);
            replaceBackslashN(line);
            start = 0;
            i = 0;
        }
        // For x,"a,b"z,c the fields are x, then a,b at the closing quote; closed makes the next
        // comma drop the z, and c is added after the loop.
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                if (!inQuotes) {
                    start = i + 1;
                    inQuotes = true;
                    closed = false;
                } else if (i + 1 == line.size()) {
                    mTemp.push_back(unquote(line, start, i));
                    return &mTemp;
                } else if (line[i + 1] == '"') {
                    // The pair stays in the text for unquote to reduce; stepping over its second
                    // quote keeps that one from being taken as the closing quote.
                    ++i;
                } else {
                    mTemp.push_back(unquote(line, start, i));
                    inQuotes = false;
                    if (line[i + 1] == ',') {
                        ++i;
                        start = i + 1;
                    } else {
                        closed = true;
                    }
                }
            } else if (c == ',' && !inQuotes) {
                if (!closed) mTemp.push_back(line.substr(start, i - start));
                closed = false;
                start = i + 1;
            }
        }
        if (inQuotes) continue;
        // The line "a," gives one field, as start equals the line's length after the comma; "a,,b"
        // gives three, the middle one empty.
        if (!closed && start < line.size()) mTemp.push_back(line.substr(start));
        return &mTemp;
    }
    if (inQuotes) mEndedInQuotes = true;
    return nullptr;
}

std::string CSVReader::decodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    while (i < n) {
        const unsigned char b = at(i);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
        }
        // Bytes C0, C1 and F5 up, and continuation bytes without a lead byte, get here with len
        // still 0.
        if (len == 0) {
            appendReplacement(out);
            ++i;
            continue;
        }
        // k counts the bytes accepted, lead byte included, so i always advances, and a byte that
        // breaks a sequence is read again as a possible start: E2 82 41 gives one U+FFFD and then
        // A.
        std::size_t k = 1;
        for (; k < len && i + k < n; ++k) {
            const unsigned char c = at(i + k);
            const unsigned char l = k == 1 ? lo : 0x80;
            const unsigned char h = k == 1 ? hi : 0xBF;
            if (c < l || c > h) break;
        }
        if (k == len) {
            out.append(bytes.substr(i, len));
        } else {
            appendReplacement(out);
        }
        i += k;
    }
    return out;
}
