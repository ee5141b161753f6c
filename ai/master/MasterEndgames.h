#pragma once
// Exact values of every position with at most 4 pawns on the board, built by
// retrograde analysis over complete turns.
//
// A value is seen from the player to move: a win or a loss with the number
// of turns left until the game ends under best play (a win as fast as
// possible, a loss as slow as possible), or a draw (neither side can force
// an end). A player who has no pawn left, or no move at all, has lost: the
// game ends there. The vela rule never applies with so few pawns (it ends
// when the vela master has 5 pawns or fewer), so the tables know no vela
// master, and the rules do not depend on colour, so a position is indexed by
// the pawns of the player to move and of the other player.
//
// The tables are built once into a file of the data folder and read from it
// afterwards. The file carries a header (a tag, the format version, the
// number of entries and a checksum of the entries); a file that does not
// match is refused with a log line and built again.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/master/MasterRules.h"

struct EndgameValue {
    enum class Kind { Draw, Win, Loss };
    Kind kind = Kind::Draw;
    int distance = 0;  // turns until the game ends; 0 for a draw
    friend bool operator==(const EndgameValue&, const EndgameValue&) = default;
};

class MasterEndgames {
public:
    static constexpr int kMaxPawns = 4;
    static constexpr uint32_t kFormatVersion = 1;
    static constexpr const char* kFileName = "master-endgames.bin";

    // Called while building: a line of progress ("... 3 of 6 ...").
    using Progress = std::function<void(const std::string&)>;

    // Builds every table in memory.
    void build(const Progress& progress = {});

    // The value of a position with at most kMaxPawns pawns, both sides on the
    // board and no vela master; nothing for any other position or before the
    // tables are built.
    std::optional<EndgameValue> probe(const MasterPosition& p) const;
    std::optional<EndgameValue> probe(PointSet mine, PointSet theirs) const;

    bool ready() const { return !values_.empty(); }
    size_t entries() const { return values_.size(); }

    // Free space left beside the file after writing it, for the game's own
    // saves (the game in progress above all): with less, the file is not written.
    static constexpr std::uintmax_t kFreeMargin = 4 << 20;

    enum class LoadResult { Loaded, Missing, Damaged };
    // Only a regular file of the tables' exact size is read; why, when
    // given, says what was wrong with a Damaged one.
    LoadResult load(const std::filesystem::path& file, std::string* why = nullptr);
    // Writes the file whole or not at all (nothing is left behind), unless
    // the disk would keep less than kFreeMargin; false with an error logged.
    bool save(const std::filesystem::path& file) const;

    // Reads the file, or builds the tables and writes the file when it is
    // missing or damaged (logging why). Tables that cannot be written are
    // kept in memory for the run, with a log line saying why.
    void loadOrBuild(const std::filesystem::path& file, const Progress& progress = {});

    // The tables of the data folder, shared by every search: the first call
    // starts reading or building them on a thread of their own; until that is
    // done it answers null, afterwards always the same tables.
    static const MasterEndgames* shared();
    // Blocks until the shared tables are there (tools, before the first game).
    static const MasterEndgames& sharedWait();

private:
    // Writes the file; empty when done, else why not.
    std::string write(const std::filesystem::path& file) const;

    std::vector<uint8_t> values_;  // per class, 0 draw, else distance + 1
};
