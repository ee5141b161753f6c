#pragma once
// Exact values of every position with at most 4 or at most 5 pawns on the
// board, built by retrograde analysis over complete turns.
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
// afterwards: the 4-pawn tables first (under a second), then the 5-pawn
// tables on threads of their own, served once they are ready. The file carries a header (a tag, the
// format version, the number of entries and a checksum of the entries); a file that does not match
// is refused with a log line and built again.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/master/MasterRules.h"

struct EndgameValue {
    enum class Kind { Draw, Win, Loss };
    Kind kind = Kind::Draw;
    int distance = 0;  // turns until the game ends; 0 for a draw
    friend bool operator==(const EndgameValue&, const EndgameValue&) = default;
};

class MasterEndgames;

// What a build may use: threads, smaller tables already built (their
// entries are the first ones of these; the build starts after them) and
// a flag that abandons it (false returned, nothing kept).
struct EndgameBuildOptions {
    int threads = 1;
    const MasterEndgames* smaller = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    // Of the 5-pawn classes only one pawn against four and four against one:
    // a third of their entries, which no quiet move leaves, for the tests.
    // Tables built so answer nothing for the other classes and are not written.
    bool oneAgainstFour = false;
};

class MasterEndgames {
public:
    static constexpr int kMaxPawns = 5;   // the largest tables there are
    static constexpr int kBasePawns = 4;  // the tables served first
    static constexpr uint32_t kFormatVersion = 1;
    static constexpr const char* kFileName = "master-endgames.bin";     // 4 pawns
    static constexpr const char* kFileName5 = "master-endgames-5.bin";  // 5 pawns
    static const char* fileName(int pawns) { return pawns == 5 ? kFileName5 : kFileName; }

    // Tables of positions with at most `pawns` pawns (kBasePawns or kMaxPawns).
    explicit MasterEndgames(int pawns = kBasePawns);
    int pawns() const { return pawns_; }

    // Called while building: a line of progress ("... 3 of 6 ...").
    using Progress = std::function<void(const std::string&)>;

    using BuildOptions = EndgameBuildOptions;

    // Builds every table in memory.
    bool build(const Progress& progress = {}, const BuildOptions& options = {});

    // The value of a position with at most pawns() pawns, both sides on the
    // board and no vela master; nothing for any other position or before the
    // tables are built.
    std::optional<EndgameValue> probe(const MasterPosition& p) const;
    std::optional<EndgameValue> probe(PointSet mine, PointSet theirs) const;

    bool ready() const { return !values_.empty(); }
    // The largest distance to the end in the tables, and how many positions have it.
    std::pair<int, long> longestDistance() const;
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
    // False when the build was cancelled (nothing kept, nothing written).
    bool loadOrBuild(const std::filesystem::path& file, const Progress& progress = {},
                     const BuildOptions& options = {});

    // The tables of the data folder, shared by every search: the first call
    // starts reading or building them on a thread of their own, the 4-pawn
    // tables, then the 5-pawn ones; until the first are there it answers
    // null, then the 4-pawn tables, from the moment the 5-pawn tables are
    // ready those (see setSharedLimit). A run that ends while they are
    // built stops the build.
    static const MasterEndgames* shared();
    // Blocks until the shared tables of at least `pawns` pawns are there
    // (tools, before the first game).
    static const MasterEndgames& sharedWait(int pawns = kMaxPawns);
    // The largest tables shared() goes on to, set before its first call:
    // kBasePawns unless the program asks for more (the game and the tools
    // that play it; tests do not pay for the 5-pawn build), and
    // QUILLON_ENDGAME_PAWNS=4 or 5 in the environment over both (the tests
    // that run the game itself keep to 4); the threads of that build (0:
    // the background's) and, for the tests, the one-against-four classes only.
    static void setSharedLimit(int pawns, int threads = 0, bool oneAgainstFour = false);
    static int sharedLimit();
    // Threads of the 5-pawn build in the background: half the cores, 1 to 4.
    static int backgroundThreads();

private:
    // Writes the file into its folder, which must be there; empty when done,
    // else why not.
    std::string write(const std::filesystem::path& file) const;

    int pawns_ = kBasePawns;
    bool partial_ = false;         // built with oneAgainstFour
    std::vector<uint8_t> values_;  // per class, 0 draw, else distance + 1
};
