#pragma once
// The server's database: the matches in progress with their accepted steps,
// the finished games and the session tokens, in one SQLite file of the data
// folder (quillon-server.db, write-ahead log). See docs/server.md, The data
// folder.
//
// Every method may be called from any thread; one connection is shared under
// a lock. Writes of the matches go through StepWriter on the server's hot
// path (many steps, one transaction); the methods here write one transaction
// each and return once it is on the disk.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "server/store/Sqlite.h"

namespace gameserver {

// One step in the form a client sends it: the five move values.
struct StepValues {
    std::int32_t turn = 0;
    std::int32_t fromCol = 0;
    std::int32_t fromRow = 0;
    std::int32_t toCol = 0;
    std::int32_t toRow = 0;
    friend bool operator==(const StepValues&, const StepValues&) = default;
};

enum class Colour : std::int32_t { White = 0, Black = 1 };

// What a match is when it starts.
struct MatchStart {
    std::string zone;
    std::string room;
    std::string white;  // the players' names
    std::string black;
    std::int64_t startedAtMs = 0;  // Unix time
    std::int64_t turnClockMs = 0;  // the time a player has for a turn; 0 for none
    std::string options;           // what else the referee needs to replay it (free text)
    friend bool operator==(const MatchStart&, const MatchStart&) = default;
};

// One accepted step of a match; ply counts from 0 in the order of acceptance.
struct StoredStep {
    std::int64_t matchId = 0;
    std::int64_t ply = 0;
    Colour by = Colour::White;
    StepValues move;
    std::string notation;           // the step in the record's notation, when known
    std::int64_t atMs = 0;          // Unix time of its acceptance
    std::int64_t clockLeftMs = -1;  // the mover's clock after it; -1 for none
    friend bool operator==(const StoredStep&, const StoredStep&) = default;
};

struct MatchInProgress {
    std::int64_t id = 0;
    MatchStart start;
    std::vector<StoredStep> steps;  // in ply order
};

// How a match ended.
struct MatchOutcome {
    std::optional<Colour> winner;  // nothing for a draw
    std::string how;               // "board", "gaveUp", "drawAgreed", "timedOut", "abandoned"
    std::string result;            // the record's result line ("white wins", ...)
    std::string record;            // the whole record in the notation
    std::int64_t finishedAtMs = 0;
};

struct FinishedGame {
    std::int64_t id = 0;
    MatchStart start;
    MatchOutcome end;
    std::int64_t steps = 0;
};

// Whose a session token is.
struct TokenOwner {
    std::string player;
    std::string zone;
    friend bool operator==(const TokenOwner&, const TokenOwner&) = default;
};

// How far a commit goes before it returns. Full: the write-ahead log is
// synced to the disk at each commit (survives a power cut). Normal: written
// to the system at each commit and synced at checkpoints (survives a crash
// or kill of the server, not of the machine).
enum class Durability { Full, Normal };

struct StoreOptions {
    Durability durability = Durability::Full;
};

// The operations StepWriter carries, in the order given.
struct CreateMatchOp {
    std::int64_t id = 0;
    MatchStart start;
};
struct FinishMatchOp {
    std::int64_t id = 0;
    MatchOutcome end;
};
using StoreOp = std::variant<CreateMatchOp, StoredStep, FinishMatchOp>;

class ServerStore {
public:
    static constexpr const char* kFileName = "quillon-server.db";
    static constexpr int kSchemaVersion = 1;

    enum class OpenStatus {
        Opened,    // an existing database, migrated to this version if older
        Created,   // a new, empty database
        SetAside,  // the file was damaged: moved aside, a new one made
        Refused,   // not usable and not to be touched (see error)
    };
    struct Opened {
        std::unique_ptr<ServerStore> store;  // null when Refused
        OpenStatus status = OpenStatus::Refused;
        std::string error;    // with Refused: why; with SetAside: what was wrong
        std::string asideAs;  // with SetAside: where the damaged file went
    };
    // Opens the database of `folder` (created if missing) and holds the folder
    // for this process: a second server on the same folder is refused. A file
    // that is not a database of this server, or is damaged, is renamed
    // `<name>.damaged-<UTC>` (its write-ahead log beside it) and a new one
    // made; one written by a newer version is refused untouched.
    static Opened open(const std::filesystem::path& folder, StoreOptions options = {});
    ~ServerStore();

    const std::filesystem::path& file() const { return file_; }

    // An id that no match, in progress or finished, has had.
    std::int64_t newMatchId();

    bool createMatch(std::int64_t id, const MatchStart& start);
    // One transaction for the step, on the disk when it returns.
    bool appendStep(const StoredStep& step);
    // Moves the match to the finished games, its steps dropped (the record
    // holds them). False when no such match is in progress.
    bool finishMatch(std::int64_t id, const MatchOutcome& end);
    // All the operations in one transaction. Each one's outcome in `ok` (a
    // step of a match not in progress, or whose ply is not the match's next,
    // fails alone); false when the transaction itself failed and nothing was
    // written.
    bool apply(std::span<const StoreOp> ops, std::vector<bool>& ok);

    // The matches in progress, oldest first, each with its steps in order.
    std::vector<MatchInProgress> loadInProgress();
    // A player's finished games, the latest first.
    std::vector<FinishedGame> listFinished(const std::string& player, std::size_t limit = 100);

    // A new random token for the player's login, valid until nowMs + ttlMs.
    // Only its SHA-256 is kept. Nothing when the database refused it.
    std::optional<std::string> issueToken(const std::string& player, const std::string& zone,
                                          std::int64_t nowMs, std::int64_t ttlMs);
    // The owner of a token issued here and not yet expired; the token is used
    // up by this call, whatever the outcome, so each is redeemed at most once.
    std::optional<TokenOwner> redeemToken(const std::string& token, std::int64_t nowMs);
    // The number of tokens kept (expired ones are dropped as tokens are issued).
    std::int64_t tokenCount();

    // The last error of the database, for log lines.
    std::string lastError();

    enum class OpOutcome { Done, Refused, Broken };

private:
    // Steps written per match, as a batch changes them; nothing for a match
    // it finished.
    using PlyChanges = std::unordered_map<std::int64_t, std::optional<std::int64_t>>;

    ServerStore() = default;
    bool prepareStatements();
    OpOutcome applyLocked(const StoreOp& op, PlyChanges& pending);
    std::optional<std::int64_t> stepsOf(std::int64_t id, const PlyChanges& pending) const;

    std::mutex mutex_;
    std::filesystem::path file_;
    int lockFd_ = -1;
    sqlite::Database db_;
    std::int64_t nextMatchId_ = 1;
    // The steps each match in progress has on the disk, so that the next one
    // is checked without a look into the table.
    std::unordered_map<std::int64_t, std::int64_t> nextPly_;
    sqlite::Statement insertMatch_, insertStep_, insertFinished_, deleteMatch_, dropFinishedSteps_,
        insertToken_, redeemToken_, purgeTokens_;
};

// Unix time in milliseconds.
std::int64_t unixNowMs();

// The hex SHA-256 of the bytes (the form tokens are stored in).
std::string sha256Hex(std::string_view bytes);

}  // namespace gameserver
