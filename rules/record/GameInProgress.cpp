/*
 * Keeps an unfinished game on disk so that it can be taken up again. The text has a header of its
 * own, saying which colours the computer plays and listing keyed texts and numbers, followed by a
 * blank line and a complete game file, which parseGameFile reads. Saving goes through an atomic
 * write. Loading gives the game, or nothing when there is no file, and tries to rename a file it
 * cannot use, so that the next save does not overwrite it.
 */
#include "rules/record/GameInProgress.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileRead.h"

namespace fs = std::filesystem;

namespace {

const std::string kHead = "Quillon game in progress ";
// Far above any real game: a larger file is not ours and is not read whole.
constexpr std::uintmax_t kLargestFile = 1 << 20;

NotationError fail(int line, int column, std::string message) {
    return NotationError{line, column, std::move(message)};
}

// A quoted value at the start of `rest`: the value and what follows it.
std::optional<std::pair<std::string, std::string_view>> quotedPrefix(std::string_view rest,
                                                                     std::string& error) {
    // On success the second part is a view into `rest`, so the text behind it must stay alive
    // while the caller goes on reading.
    if (rest.empty() || rest[0] != '"') {
        error = "expected a quoted value";
        return std::nullopt;
    }
    // Looks for the closing quote, stepping over the character after each backslash. In "a\"b" 5
    // the index goes 1, 2, 4, 5: the escaped quote at 3 is skipped, unquote gets the first six
    // characters and " 5" is left over.
    std::size_t end = 1;
    while (end < rest.size() && rest[end] != '"') end += rest[end] == '\\' ? 2 : 1;
    // A backslash as the last character moves `end` past the size, hence >= rather than ==.
    if (end >= rest.size()) {
        error = "the quoted value has no closing quote";
        return std::nullopt;
    }
    std::size_t at = 0;
    std::optional<std::string> value = unquote(rest.substr(0, end + 1), at, error);
    if (!value) return std::nullopt;
    return std::pair{std::move(*value), rest.substr(end + 1)};
}

}  // namespace

std::string writeGameInProgress(const GameInProgress& saved) {
    std::string out = kHead + std::to_string(GameInProgress::kFormat) + "\n";
    // 3 stands for both colours and is spelled here; the other values go through colourName, whose
    // words the parser maps back to 0, 1 and 2.
    out += std::string("Computer: ") + (saved.computer == 3 ? "both" : colourName(saved.computer)) +
           "\n";
    for (const auto& [key, value] : saved.texts)
        out += "Text: " + ::quoted(key) + " " + ::quoted(value) + "\n";
    for (const auto& [key, value] : saved.numbers)
        out += "Number: " + ::quoted(key) + " " + std::to_string(value) + "\n";
    out += "\n";
    out += writeGameFile(saved.game);
    return out;
}

// Reads the header line by line, keeping the byte position as well as the line number: the
// position tells where the embedded game file starts, the number corrects the lines of its errors.
Parsed<GameInProgress> parseGameInProgress(std::string_view text) {
    GameInProgress saved;
    std::size_t pos = 0;
    int line = 0;
    bool computerSeen = false;
    while (true) {
        if (pos >= text.size())
            return fail(line + 1, 1, "expected the blank line that ends the header");
        const std::size_t nl = text.find('\n', pos);
        std::string_view l =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++line;
        if (line == 1) {
            if (l != kHead + std::to_string(GameInProgress::kFormat))
                return fail(1, 1,
                            "expected '" + kHead + std::to_string(GameInProgress::kFormat) +
                                "' on the first line");
            continue;
        }
        if (l.empty()) break;
        std::string error;
        if (l.starts_with("Computer: ")) {
            // 10 is the length of "Computer: ", so an error in the value is reported at column 11.
            // The Text and Number branches pair 6 with 7 and 8 with 9 in the same way.
            const std::string_view v = l.substr(10);
            if (computerSeen) return fail(line, 1, "the field 'Computer' is given twice");
            computerSeen = true;
            saved.computer = v == "white"   ? 1
                             : v == "black" ? 2
                             : v == "both"  ? 3
                             : v == "none"  ? 0
                                            : -1;
            if (saved.computer < 0)
                return fail(line, 11, "expected white, black, both or none after 'Computer: '");
        } else if (l.starts_with("Text: ")) {
            auto key = quotedPrefix(l.substr(6), error);
            if (!key) return fail(line, 7, error);
            // The separating space must be there before substr(1) removes it; without this test,
            // substr would throw when nothing follows the key.
            if (!key->second.starts_with(" ")) return fail(line, 7, "expected a key and a value");
            auto value = quotedPrefix(key->second.substr(1), error);
            if (!value || !value->second.empty())
                return fail(line, 7, value ? "expected the end of the line" : error);
            saved.texts.emplace_back(std::move(key->first), std::move(value->first));
        } else if (l.starts_with("Number: ")) {
            auto key = quotedPrefix(l.substr(8), error);
            if (!key || !key->second.starts_with(" "))
                return fail(line, 9, key ? "expected a key and a number" : error);
            const std::string_view digits = key->second.substr(1);
            int value = 0;
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // A minus sign is accepted and a plus sign is not. A number too large for an int sets
            // ec, and leftover characters leave `end` short of the end; both are refused.
            if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
                return fail(line, 9, "expected a whole number after the key");
            saved.numbers.emplace_back(std::move(key->first), value);
        } else {
            return fail(line, 1, "expected 'Computer:', 'Text:', 'Number:' or a blank line");
        }
    }
    if (!computerSeen) return fail(line, 1, "the header has no 'Computer' field");
    Parsed<GameFile> game = parseGameFile(text.substr(pos));
    if (!game) {
        NotationError e = game.error();
        e.line += line;
        return e;
    }
    // Only a game that can go on belongs here, so a finished one is an error at the line where the
    // embedded file starts.
    if (game.value().game.finished())
        return fail(line + 1, 1, "the game in progress is already over");
    saved.game = std::move(game.value());
    return saved;
}

bool saveGameInProgress(const fs::path& file, const GameInProgress& saved) {
    const std::string text = writeGameInProgress(saved);
    std::error_code ec;
    // A bare file name has an empty parent path, for which "." stands in. The error code of
    // create_directories is not looked at: if the folder cannot be made, the write fails and
    // reports it.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    fs::create_directories(folder, ec);
    const engine::AtomicWrite written = engine::writeFileAtomically(file, text, true);
    if (!written) {
        engine::Log::error("game in progress: cannot save " + file.string() + ": " + written.error);
        return false;
    }
    return true;
}

LoadedGame loadGameInProgress(const fs::path& file) {
    LoadedGame out;
    std::error_code ec;
    // Stays empty only while nothing has gone wrong, and so also decides whether there is text to
    // parse.
    std::string why;
    std::string text;
    if (engine::FileRead read = engine::readRegularFile(file, kLargestFile))
        text = std::move(read.bytes);
    else if (read.outcome == engine::FileRead::Outcome::Missing)
        return out;
    else
        why = std::move(read.error);
    if (why.empty()) {
        Parsed<GameInProgress> parsed = parseGameInProgress(text);
        if (parsed) {
            out.game = std::move(parsed.value());
            return out;
        }
        why = parsed.error().text();
    }
    // Set aside, never removed: the player may want it back, and a fault of
    // ours is found in it.
    const std::optional<fs::path> aside = engine::renameToFreeName(
        file,
        [&](int n) {
            // The count goes before the extension, which is kept: with n = 0, save.txt becomes
            // save.damaged-1.txt.
            return file.parent_path() / (file.stem().string() + ".damaged-" +
                                         std::to_string(n + 1) + file.extension().string());
        },
        9999, ec);
    if (aside) {
        out.setAside = *aside;
        engine::Log::warning("game in progress: the damaged save " + file.string() +
                             " is set aside as " + aside->string() + ": " + why);
        return out;
    }
    // The file stays where it was, and the caller sees neither a game nor a setAside path.
    engine::Log::error("game in progress: the damaged save " + file.string() +
                       " could not be set aside (" + ec.message() + "): " + why);
    return out;
}

void removeGameInProgress(const fs::path& file) {
    // remove answers false with no error when the file does not exist, so removing a save that is
    // not there passes silently.
    std::error_code ec;
    if (fs::remove(file, ec))
        engine::Log::info("game in progress: removed " + file.string());
    else if (ec)
        engine::Log::warning("game in progress: cannot remove " + file.string() + ": " +
                             ec.message());
}
