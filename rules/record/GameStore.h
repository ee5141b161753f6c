#pragma once
// The finished games kept in one folder (the game's data folder, or a test's):
// one game file each, named game-<number>.txt, numbered in the order they were
// saved, so that a clock set back never reorders them.
//
// A save is atomic: the text goes to a temporary file that is synced, then
// takes its final name without replacing any file (two savers never take the
// same name), and the folder is synced. After a save only the newest `keep`
// good games stay; older good ones are removed. A file that does not read as
// a game file is damaged: it is skipped with a log line every time the folder
// is read, and never removed, nor counted among the kept games. Nor is a file
// of a later format, or any file whose name is not a game's.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rules/record/GameFile.h"

class GameStore {
public:
    static constexpr std::size_t kKeptGames = 200;

    // `keep` is at least 1.
    explicit GameStore(std::filesystem::path folder, std::size_t keep = kKeptGames);

    // Saves the game as the newest one (creating the folder when needed), then
    // removes the good games beyond the newest `keep`. The file written, or
    // nullopt with an error logged: a game whose text would not read back as
    // itself is refused, so the store never writes a file it would call damaged.
    std::optional<std::filesystem::path> save(const GameFile& game);

    struct Entry {
        std::filesystem::path file;
        GameFile game;
    };
    // The good games, newest first; damaged files are logged and skipped.
    std::vector<Entry> list() const;

    // One game file read on its own (a file given to import), under the rules
    // of a list: the game, or why it is none ("line 3, column 4: ...", the
    // system's reason for a file that cannot be read). Logs nothing.
    struct Loaded {
        std::optional<GameFile> game;
        std::string error;
    };
    static Loaded load(const std::filesystem::path& file);

    const std::filesystem::path& folder() const { return folder_; }
    // The game number of a file name ("game-00000042.txt" is 42); nullopt for
    // a name that is not a game's.
    static std::optional<unsigned long long> numberOf(const std::string& fileName);
    static std::string fileName(unsigned long long number);

private:
    struct Named {
        unsigned long long number;
        std::filesystem::path file;
    };
    // The game files of the folder, highest number first.
    std::vector<Named> names() const;
    void prune() const;

    std::filesystem::path folder_;
    std::size_t keep_;
};
