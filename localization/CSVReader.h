#pragma once
// Reads the records of one comma-separated localization table from its bytes.
//
// Format: lines end at CR or LF; between records, empty lines and bytes below
// 32 at a line start are skipped, so LF, CR and CR LF all work. Backslash-n
// inside a line becomes a line feed before the line is split. Fields are
// separated by commas and taken as written (spaces included) unless quoted; in
// a quoted field commas are plain and "" stands for one quote. A comma ending
// a line opens no empty last field. A quote inside an unquoted field starts a
// quoted section and drops what came before it in that field.
//
// A quoted field left open at the end of a line goes on over the next lines
// and keeps every character of them, one line feed standing for each line
// break (CR LF counts as one). Characters between a closing quote and the next
// comma are dropped: the quoted text is the field's value.
//
// Lines are decoded as UTF-8: a sequence that is not valid UTF-8 becomes
// U+FFFD, so what reaches a label is always valid text. A UTF-8 byte order
// mark at the start of the bytes is not part of the first field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CSVReader {
public:
    explicit CSVReader(std::vector<uint8_t> bytes);

    // True while bytes remain to be read.
    bool canRead() const;

    // The next physical line, decoded, without its terminator; none at the end.
    // With skipEmptyLines, bytes below 32 before the line are passed over
    // first. A CR LF pair leaves its LF to be read next.
    std::optional<std::string> ReadLine(bool skipEmptyLines);

    // The fields of the next record, or nullptr at the end. The vector is
    // mTemp, shared by every reader and refilled by the next call: copy what
    // you keep before reading again.
    const std::vector<std::string>* ReadCSV();

    // Set when the last ReadCSV reached the end of the bytes inside a quoted
    // field: that record is incomplete and was not returned.
    bool endedInQuotes() const { return mEndedInQuotes; }

    std::int32_t offset() const { return mOffset; }

    // Makes invalid UTF-8 valid: each maximal ill-formed subsequence (overlong
    // forms, surrogates, code points above U+10FFFF, truncated sequences)
    // becomes one U+FFFD.
    static std::string decodeUtf8(std::string_view bytes);

private:
    std::vector<uint8_t> mBuffer;
    std::int32_t mOffset = 0;
    bool mEndedInQuotes = false;
    static std::vector<std::string> mTemp;
};
