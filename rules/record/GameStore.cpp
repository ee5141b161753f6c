#include "rules/record/GameStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileRead.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "game-";
constexpr std::string_view kSuffix = ".txt";
// A minimum width, not a limit: 42 is written 00000042, while 123456789 keeps its nine digits and
// numberOf reads both.
constexpr int kNumberDigits = 8;
// A game of a thousand turns is a few tens of kilobytes; anything far larger
// is not one of ours and is not read into memory.
constexpr std::uintmax_t kLargestFile = 1 << 20;
// Names tried when other savers keep taking the next number.
constexpr int kNameAttempts = 1000;

// The whole file, or nullopt with the reason. Only a plain file is read, so
// that a pipe or a device in the folder waits for nobody.
std::optional<std::string> readFile(const fs::path& file, std::string& why) {
    engine::FileRead read = engine::readRegularFile(file, kLargestFile);
    if (!read) {
        why = std::move(read.error);
        return std::nullopt;
    }
    return std::move(read.bytes);
}

// The game in one file, or nullopt with a log line saying why it is skipped.
std::optional<GameFile> readGame(const fs::path& file) {
    std::string why;
    const std::optional<std::string> text = readFile(file, why);
    if (!text) {
        engine::Log::warning("game store: skipped the unreadable file " + file.string() + ": " +
                             why);
        return std::nullopt;
    }
    Parsed<GameFile> game = parseGameFile(*text);
    if (!game) {
        engine::Log::warning(
            std::string("game store: skipped ") +
            (game.error().newerFormat ? "the file of a later format " : "the damaged file ") +
            file.string() + ": " + game.error().text());
        return std::nullopt;
    }
    return std::move(game.value());
}

}  // namespace

GameStore::Loaded GameStore::load(const fs::path& file) {
    Loaded out;
    std::error_code ec;
    // When the file's status cannot be had this is false, and readFile then gives the system's
    // reason.
    if (fs::is_directory(file, ec)) {
        out.error = "a folder, not a game file";
        return out;
    }
    const std::optional<std::string> text = readFile(file, out.error);
    if (!text) return out;
    Parsed<GameFile> game = parseGameFile(*text);
    if (!game) {
        out.error = (game.error().newerFormat ? "a game file of a later format: " : "") +
                    game.error().text();
        return out;
    }
    out.game = std::move(game.value());
    return out;
}

// Keeping none would remove the game just saved.
GameStore::GameStore(fs::path folder, std::size_t keep)
    : folder_(std::move(folder)), keep_(std::max<std::size_t>(keep, 1)) {}

std::optional<unsigned long long> GameStore::numberOf(const std::string& name) {
    // At least 5 + 8 + 4 = 17 characters, so "game-42.txt" is not a game's name. This also keeps
    // the subtraction below from wrapping around.
    if (name.size() < kPrefix.size() + kNumberDigits + kSuffix.size()) return std::nullopt;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    const std::string_view digits = std::string_view(name).substr(
        kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.size() > 18) return std::nullopt;  // keeps the value below 2^63
    unsigned long long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

std::string GameStore::fileName(unsigned long long number) {
    std::string digits = std::to_string(number);
    // The test guards the subtraction, which would wrap around for a number of more than eight
    // digits.
    if (digits.size() < kNumberDigits) digits.insert(0, kNumberDigits - digits.size(), '0');
    return std::string(kPrefix) + digits + std::string(kSuffix);
}

std::vector<GameStore::Named> GameStore::names() const {
    std::vector<Named> out;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec at once and gives an empty list.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Uses its own error code, so that one entry with an unreadable status is passed over
        // without ending the walk.
        if (!it->is_regular_file(typeError)) continue;
        if (auto n = numberOf(it->path().filename().string())) out.push_back({*n, it->path()});
    }
    std::sort(out.begin(), out.end(),
              [](const Named& a, const Named& b) { return a.number > b.number; });
    return out;
}

std::vector<GameStore::Entry> GameStore::list() const {
    std::vector<Entry> out;
    for (const Named& n : names())
        if (std::optional<GameFile> game = readGame(n.file))
            out.push_back({n.file, std::move(*game)});
    return out;
}

void GameStore::prune() const {
    std::size_t good = 0;
    for (const Named& n : names()) {
        if (!readGame(n.file)) continue;
        // Only good games are counted. With keep 2 and the files 9, 8 (damaged), 7 and 6, the
        // games 9 and 7 stay, 8 is left alone and 6 is removed.
        if (++good <= keep_) continue;
        std::error_code ec;
        if (fs::remove(n.file, ec))
            engine::Log::info("game store: removed the old game " + n.file.string());
        else if (ec)
            engine::Log::warning("game store: could not remove the old game " + n.file.string() +
                                 ": " + ec.message());
    }
}

std::optional<fs::path> GameStore::save(const GameFile& game) {
    const std::string text = writeGameFile(game);
    // Comes before any work on the disk, so a refused game creates neither folder nor file.
    const Parsed<GameFile> back = parseGameFile(text);
    if (!back || !(back.value() == game)) {
        engine::Log::error("game store: refused a game that does not read back as itself" +
                           (back ? std::string() : ": " + back.error().text()));
        return std::nullopt;
    }

    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        engine::Log::error("game store: cannot create " + folder_.string() + ": " + ec.message());
        return std::nullopt;
    }

    // Never over a file already there: a game saved at the same moment by
    // another process takes the number, and this one tries the next.
    const std::vector<Named> existing = names();
    // Gaps are not filled: after 3 and 7 comes 8. Damaged files hold their numbers too, since
    // names() looks only at the names.
    unsigned long long number = existing.empty() ? 1 : existing.front().number + 1;
    std::optional<fs::path> saved;
    for (int attempt = 0; attempt < kNameAttempts && !saved; ++attempt, ++number) {
        const fs::path target = folder_ / fileName(number);
        const engine::AtomicWrite written = engine::writeFileAtomically(target, text, false);
        if (written.outcome == engine::AtomicWrite::Outcome::Written) {
            // The path is kept here because the loop still raises number once more before it
            // stops.
            saved = target;
        } else if (written.outcome != engine::AtomicWrite::Outcome::NameTaken) {
            engine::Log::error("game store: " + written.error);
            return std::nullopt;
        }
    }
    if (!saved) {
        engine::Log::error("game store: found no free name for a game in " + folder_.string());
        return std::nullopt;
    }
    // Reached only once the new file is in place, so a failed save costs no old game.
    prune();
    return saved;
}
