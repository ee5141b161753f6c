/*
 * Keeps matches in progress, finished games and one-use session tokens in a single SQLite database
 * with a write-ahead log. open() locks the folder, checks the file, creates the schema if there is
 * none and rebuilds the counters held in memory; nothing else may run before it has succeeded.
 * Match changes go through apply(), one transaction per batch, and reach the map of step counts
 * only after the commit, so map and tables agree. Prepared statements, counters and the connection
 * are shared by all callers, so the operations take one mutex; open() needs none, as nobody else
 * has the store yet.
 */
#include "server/store/ServerStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"

namespace gameserver {
namespace fs = std::filesystem;

namespace {

// Marks the file as this server's, so that another program's database that
// happens to carry the name is set aside rather than written into.
constexpr std::int64_t kApplicationId = 0x51534442;

// The steps are one log in the order they were accepted (seq), not a tree
// keyed by match: a commit of steps of a thousand matches then writes the few
// pages at the log's end instead of a page per match. first_seq marks where a
// match's steps begin, so that the steps of finished games are dropped as a
// range from the log's start (see dropFinishedSteps_).
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE matches(
  id INTEGER PRIMARY KEY,
  zone TEXT NOT NULL,
  room TEXT NOT NULL,
  white TEXT NOT NULL,
  black TEXT NOT NULL,
  started_at_ms INTEGER NOT NULL,
  turn_clock_ms INTEGER NOT NULL,
  options TEXT NOT NULL,
  first_seq INTEGER NOT NULL);
CREATE TABLE steps(
  seq INTEGER PRIMARY KEY,
  match_id INTEGER NOT NULL,
  ply INTEGER NOT NULL CHECK (ply >= 0),
  by_colour INTEGER NOT NULL CHECK (by_colour IN (0, 1)),
  turn INTEGER NOT NULL,
  from_col INTEGER NOT NULL,
  from_row INTEGER NOT NULL,
  to_col INTEGER NOT NULL,
  to_row INTEGER NOT NULL,
  notation TEXT NOT NULL,
  at_ms INTEGER NOT NULL,
  clock_left_ms INTEGER NOT NULL);
CREATE TABLE finished_games(
  id INTEGER PRIMARY KEY,
  zone TEXT NOT NULL,
  room TEXT NOT NULL,
  white TEXT NOT NULL COLLATE NOCASE,
  black TEXT NOT NULL COLLATE NOCASE,
  started_at_ms INTEGER NOT NULL,
  turn_clock_ms INTEGER NOT NULL,
  options TEXT NOT NULL,
  finished_at_ms INTEGER NOT NULL,
  winner INTEGER CHECK (winner IN (0, 1)),
  how TEXT NOT NULL,
  result TEXT NOT NULL,
  record TEXT NOT NULL,
  steps INTEGER NOT NULL);
CREATE INDEX finished_by_white ON finished_games(white, finished_at_ms);
CREATE INDEX finished_by_black ON finished_games(black, finished_at_ms);
CREATE TABLE session_tokens(
  hash BLOB PRIMARY KEY,
  player TEXT NOT NULL,
  zone TEXT NOT NULL,
  issued_at_ms INTEGER NOT NULL,
  expires_at_ms INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX tokens_by_expiry ON session_tokens(expires_at_ms);
)sql";

// The random bytes in a token. As text it is twice as long, 64 hex digits, and looksLikeToken()
// measures against that, so a change here makes the tokens already handed out unredeemable.
constexpr std::size_t kTokenBytes = 32;

// A SHA-256 digest has a fixed length of 32 bytes, which is why the array's size is written out
// and the length reported in n goes unused.
std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    std::array<std::uint8_t, 32> out{};
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), out.data(), &n, EVP_sha256(), nullptr);
    return out;
}

// Writes the high four bits first, so 0x5a becomes "5a". The digits are lower case, the one form
// that looksLikeToken() accepts.
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

// Accepts exactly what issueToken() produces: 64 characters, digits and lower-case a to f.
// Anything else, the same token in upper case included, is turned away before the store's lock is
// taken or the database asked.
bool looksLikeToken(const std::string& token) {
    if (token.size() != kTokenBytes * 2) return false;
    for (char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Reads one integer pragma; nothing on failure.
std::optional<std::int64_t> pragmaInt(sqlite::Database& db, const char* sql) {
    // Any statement whose first column is an integer works here, and inspect() and tokenCount()
    // pass plain SELECTs too. A query that yields no row counts as a failure.
    auto st = db.prepare(sql);
    if (!st || st.step() != sqlite::Statement::Row) return std::nullopt;
    return st.columnInt(0);
}

// How the file turned out when it was looked at.
struct Inspection {
    // Decides what open() does next: Usable goes on, Damaged has the file set aside and a new one
    // started, Failed stops and leaves the file where it is. Failed is the default, so a result
    // nobody filled in never leads to a file being moved.
    enum Kind { Usable, Damaged, Failed } kind = Failed;
    // Filled in only for a usable file; 0 then means that it has no schema yet.
    std::int64_t version = 0;
    std::string reason;
};

// Goes from the cheap header reads to the check of the whole file, and stops at the first finding.
// The error code must be read right after the statement that failed, since the next call on the
// connection replaces it.
Inspection inspect(sqlite::Database& db) {
    Inspection r;
    std::string error;
    const auto appId = pragmaInt(db, "PRAGMA application_id");
    if (!appId) {
        r.kind = sqlite::isDamage(db.errorCode()) ? Inspection::Damaged : Inspection::Failed;
        r.reason = db.message();
        return r;
    }
    const auto version = pragmaInt(db, "PRAGMA user_version");
    const auto tables = pragmaInt(db, "SELECT count(*) FROM sqlite_schema");
    if (!version || !tables) {
        r.kind = sqlite::isDamage(db.errorCode()) ? Inspection::Damaged : Inspection::Failed;
        r.reason = db.message();
        return r;
    }
    // A file that SQLite has just created reads 0 for all three values and passes as empty. One
    // with id 0, version 0 and three tables belongs to some other program: it is not empty and
    // lacks the mark, so it is reported as Damaged and gets moved, not written into.
    const bool empty = *appId == 0 && *version == 0 && *tables == 0;
    if (!empty && *appId != kApplicationId) {
        r.kind = Inspection::Damaged;
        r.reason = "not a database of quillon-server";
        return r;
    }
    // This reads through the database, so the time it takes at start grows with the file.
    auto check = db.prepare("PRAGMA quick_check");
    if (!check) {
        r.kind = sqlite::isDamage(db.errorCode()) ? Inspection::Damaged : Inspection::Failed;
        r.reason = db.message();
        return r;
    }
    int rc = check.step();
    // Damage can also end the check with an error code instead of a row that describes it, so rc
    // is sorted in the same way as the earlier failures.
    if (rc != sqlite::Statement::Row) {
        r.kind = sqlite::isDamage(rc) ? Inspection::Damaged : Inspection::Failed;
        r.reason = db.message();
        return r;
    }
    // An intact file gives the single row "ok". Otherwise the first row is enough for the reason,
    // and further rows are not fetched.
    std::string verdict = check.columnText(0);
    if (verdict != "ok") {
        // Its report has lines of its own; the log's line stays one line.
        for (auto& c : verdict)
            if (c == '\n' || c == '\r') c = ' ';
        r.kind = Inspection::Damaged;
        r.reason = "integrity check: " + verdict;
        return r;
    }
    r.kind = Inspection::Usable;
    r.version = *version;
    return r;
}

// Moves the damaged file and its write-ahead log out of the way, keeping both.
std::optional<fs::path> setAside(const fs::path& file, std::string& error) {
    // The stamp makes the name; should it be taken, a number is added: "x.damaged-S", then
    // "x.damaged-S-1", "x.damaged-S-2" and so on.
    const std::string base = file.string() + ".damaged-" + engine::setAsideStamp();
    std::error_code ec;
    const auto aside = engine::renameToFreeName(
        file, [&](int n) { return fs::path(n == 0 ? base : base + "-" + std::to_string(n)); }, 100,
        ec);
    if (!aside) {
        error = "cannot set " + file.string() + " aside: " + ec.message();
        return std::nullopt;
    }
    const fs::path wal = file.string() + "-wal";
    // SQLite finds a log by the name of its database, so the log has to follow under the matching
    // new name; it may hold commits that the main file lacks. No log at all (ENOENT) is normal
    // after an orderly close. Another error is only logged, because the database itself has
    // already been moved.
    if (::rename(wal.c_str(), (aside->string() + "-wal").c_str()) != 0 && errno != ENOENT)
        engine::Log::warning("store: cannot set " + wal.string() +
                             " aside: " + std::strerror(errno));
    // The shared-memory index is rebuilt from the log; it holds nothing of its own.
    ::unlink((file.string() + "-shm").c_str());
    return aside;
}

}  // namespace

// Uses the wall clock, since these times are stored and compared after a restart, when readings of
// a steady clock no longer mean anything.
std::int64_t unixNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string sha256Hex(std::string_view bytes) {
    return hex(sha256(bytes));
}

// The caller has to judge by out.store, not by out.error: after a damaged file was set aside the
// store is there and error still holds the reason. On every early return store is null, and the
// half-built object's destructor closes the database and gives up the lock.
ServerStore::Opened ServerStore::open(const fs::path& folder, StoreOptions options) {
    Opened out;
    std::error_code ec;
    // A folder that already exists is no error here; ec is set only when the folder cannot be
    // made.
    fs::create_directories(folder, ec);
    if (ec) {
        out.error = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return out;
    }
    std::unique_ptr<ServerStore> store(new ServerStore());
    store->file_ = folder / kFileName;

    // One server per folder: two would both bring back the same matches.
    const fs::path lockFile = folder / "quillon-server.lock";
    // The lock sits on a file of its own because setAside() may rename the database while the
    // folder must stay locked. The file remains after the server ends, which does no harm: the
    // lock belongs to the open descriptor, and the system drops it when the process dies.
    store->lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (store->lockFd_ < 0) {
        out.error = "cannot open " + lockFile.string() + ": " + std::strerror(errno);
        return out;
    }
    // LOCK_NB makes a second server fail at once with EWOULDBLOCK instead of hanging until the
    // first one ends.
    if (::flock(store->lockFd_, LOCK_EX | LOCK_NB) != 0) {
        out.error =
            errno == EWOULDBLOCK
                ? "the data folder " + folder.string() + " is in use by another quillon-server"
                : "cannot lock " + lockFile.string() + ": " + std::strerror(errno);
        return out;
    }

    Inspection seen;
    // Two rounds are enough: if the first finds damage, the file is moved away and the second
    // opens a new, empty one under the old name. Damage in the second round too ends the start, so
    // files are not set aside over and over.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        store->db_ = sqlite::Database::open(store->file_, error);
        if (!store->db_) {
            out.error = "cannot open " + store->file_.string() + ": " + error;
            return out;
        }
        seen = inspect(store->db_);
        if (seen.kind == Inspection::Usable) break;
        // A failure to read, such as an I/O error, does not prove that the contents are bad, so
        // the file is not moved for it.
        if (seen.kind == Inspection::Failed || attempt == 1) {
            out.error = "cannot read " + store->file_.string() + ": " + seen.reason;
            return out;
        }
        // The connection must be closed before the rename; otherwise it would keep working on the
        // moved file and its log.
        store->db_.close();
        std::string asideError;
        const auto aside = setAside(store->file_, asideError);
        if (!aside) {
            out.error =
                store->file_.string() + " is damaged (" + seen.reason + ") and " + asideError;
            return out;
        }
        engine::Log::error("store: " + store->file_.string() + " is damaged (" + seen.reason +
                           "); set aside as " + aside->string() +
                           ", starting with an empty database");
        out.status = OpenStatus::SetAside;
        out.error = seen.reason;
        out.asideAs = aside->string();
    }
    // Comes before the journal mode and the schema are touched, so that a file of a newer version
    // is turned down without a write from the steps below.
    if (seen.version > kSchemaVersion) {
        out.status = OpenStatus::Refused;
        out.error = store->file_.string() + " has schema version " + std::to_string(seen.version) +
                    ", newer than this server's " + std::to_string(kSchemaVersion) +
                    "; left untouched";
        return out;
    }

    // SQLite opens a file it may not write read-only, without a word: the
    // server would then run, accept every game and keep none.
    if (sqlite3_db_readonly(store->db_.handle(), "main") == 1) {
        out.status = OpenStatus::Refused;
        out.error = store->file_.string() + " is read-only for this server: it could keep nothing";
        return out;
    }

    std::string error;
    // With a write-ahead log, FULL syncs the log at each commit. NORMAL leaves that to the
    // checkpoints: a power cut may then cost the latest commits, but does not corrupt the
    // database.
    const char* sync = options.durability == Durability::Full ? "PRAGMA synchronous=FULL"
                                                              : "PRAGMA synchronous=NORMAL";
    auto mode = store->db_.prepare("PRAGMA journal_mode=WAL");
    if (!mode || mode.step() != sqlite::Statement::Row || mode.columnText(0) != "wal") {
        out.status = OpenStatus::Refused;
        out.error = "cannot use a write-ahead log for " + store->file_.string() + ": " +
                    store->db_.message();
        return out;
    }
    // Ends the statement, whose row is still open: SQLite does not change the synchronous level
    // inside a transaction.
    mode = {};
    if (!store->db_.exec(sync, error)) {
        out.status = OpenStatus::Refused;
        out.error = "cannot set up " + store->file_.string() + ": " + error;
        return out;
    }

    // Also true after a damaged file was set aside, since the database that replaced it has
    // version 0.
    const bool fresh = seen.version == 0;
    if (fresh) {
        // Version 0 is a file with no schema yet; later versions migrate from
        // the one before, each in its own transaction.
        sqlite::Transaction tx(store->db_);
        const std::string stamp =
            "PRAGMA application_id=" + std::to_string(kApplicationId) + ";PRAGMA user_version=1";
        if (!tx.begun() || !store->db_.exec(kSchemaV1, error) ||
            !store->db_.exec(stamp.c_str(), error) || !tx.commit()) {
            out.status = OpenStatus::Refused;
            out.error = "cannot create the schema in " + store->file_.string() + ": " +
                        (error.empty() ? store->db_.message() : error);
            return out;
        }
    }
    // Has to follow the creation of the schema, because SQLite will not prepare a statement on a
    // table that does not exist.
    if (!store->prepareStatements()) {
        out.status = OpenStatus::Refused;
        out.error = "cannot prepare the statements of " + store->file_.string() + ": " +
                    store->db_.message();
        return out;
    }
    const auto lastMatch = pragmaInt(store->db_,
                                     "SELECT max(coalesce((SELECT max(id) FROM matches), 0),"
                                     " coalesce((SELECT max(id) FROM finished_games), 0))");
    // Finishing moves a match from one table to the other, so both count. With 7 the highest id in
    // progress and 9 the highest finished, the next is 10; with both tables empty it is 1.
    store->nextMatchId_ = lastMatch.value_or(0) + 1;
    // Each match starts at 0 here because the grouped count below has no row for a match without
    // steps.
    auto matches = store->db_.prepare("SELECT id FROM matches");
    while (matches && matches.step() == sqlite::Statement::Row)
        store->nextPly_[matches.columnInt(0)] = 0;
    // The count serves as the next ply because plies are stored from 0 without gaps: steps 0, 1
    // and 2 make 3. Steps of finished games can still be in the log; their ids are not in the map
    // and are passed over.
    auto counts = store->db_.prepare("SELECT match_id, count(*) FROM steps GROUP BY match_id");
    while (counts && counts.step() == sqlite::Statement::Row)
        if (auto it = store->nextPly_.find(counts.columnInt(0)); it != store->nextPly_.end())
            it->second = counts.columnInt(1);
    // A file that was set aside keeps that status, although the new one was created just now.
    if (out.status != OpenStatus::SetAside)
        out.status = fresh ? OpenStatus::Created : OpenStatus::Opened;
    out.store = std::move(store);
    return out;
}

// The statements go first, since SQLite does not fully close a connection that still has some. The
// lock goes last, so that no other server can enter the folder while this database is open.
ServerStore::~ServerStore() {
    insertMatch_ = {};
    insertStep_ = {};
    insertFinished_ = {};
    deleteMatch_ = {};
    dropFinishedSteps_ = {};
    insertToken_ = {};
    redeemToken_ = {};
    purgeTokens_ = {};
    db_.close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Prepares the writing statements once for the life of the store. The numbers ?1, ?2 and so on
// must agree with the bind calls in applyLocked() and the token methods. One statement that fails
// makes the whole call fail.
bool ServerStore::prepareStatements() {
    // The subquery gives first_seq the place that the next step in the log will get: with 40 as
    // the highest seq it is 41. Steps of other matches may fall in between, so it is a lower bound
    // for this match's steps, not the place of its first one.
    insertMatch_ = db_.prepare(
        "INSERT INTO matches(id, zone, room, white, black, started_at_ms, turn_clock_ms, options,"
        " first_seq) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
        " (SELECT coalesce(max(seq), 0) + 1 FROM steps))");
    insertStep_ = db_.prepare(
        "INSERT INTO steps(match_id, ply, by_colour, turn, from_col, from_row, to_col, to_row,"
        " notation, at_ms, clock_left_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    // Copies the start data from the row in matches, so finishing needs only the id and the
    // outcome. An unknown id is no error to SQLite: it inserts no row, which applyLocked() notices
    // by the change count.
    insertFinished_ = db_.prepare(
        "INSERT INTO finished_games(id, zone, room, white, black, started_at_ms, turn_clock_ms,"
        " options, finished_at_ms, winner, how, result, record, steps)"
        " SELECT id, zone, room, white, black, started_at_ms, turn_clock_ms, options,"
        " ?2, ?3, ?4, ?5, ?6, ?7 FROM matches WHERE id = ?1");
    deleteMatch_ = db_.prepare("DELETE FROM matches WHERE id = ?1");
    // Every step before the first of the oldest match in progress belongs to
    // finished games: that prefix of the log goes, a range at its start.
    dropFinishedSteps_ = db_.prepare(
        "DELETE FROM steps WHERE seq < (SELECT coalesce(min(first_seq),"
        " (SELECT coalesce(max(seq), 0) + 1 FROM steps)) FROM matches)");
    insertToken_ = db_.prepare(
        "INSERT INTO session_tokens(hash, player, zone, issued_at_ms, expires_at_ms)"
        " VALUES (?1, ?2, ?3, ?4, ?5)");
    // Looking up and deleting are one statement, which is what makes a token good for a single
    // use. An expired token is deleted as well, and its expiry comes back for redeemToken() to
    // judge.
    redeemToken_ = db_.prepare(
        "DELETE FROM session_tokens WHERE hash = ?1 RETURNING player, zone, expires_at_ms");
    // Takes a token at the very millisecond it expires, in line with redeemToken(), which wants
    // the expiry to be later than now.
    purgeTokens_ = db_.prepare("DELETE FROM session_tokens WHERE expires_at_ms <= ?1");
    return insertMatch_ && insertStep_ && insertFinished_ && deleteMatch_ && dropFinishedSteps_ &&
           insertToken_ && redeemToken_ && purgeTokens_;
}

// The id is used up even if no match is ever stored under it, so gaps can occur. After a restart
// the count resumes from the tables, and an id that was never stored may be given out again.
std::int64_t ServerStore::newMatchId() {
    std::lock_guard lock(mutex_);
    return nextMatchId_++;
}

namespace {
// A failed statement that concerns its operation alone (a constraint: a
// match id given twice) leaves the transaction usable; any other (a full
// disk, an I/O error) fails the whole transaction.
ServerStore::OpOutcome outcomeOf(bool ran, sqlite::Database& db) {
    if (ran) return ServerStore::OpOutcome::Done;
    // The low byte is the primary code, the rest narrows it down: a duplicate primary key is 1555,
    // and 1555 & 0xff is 19, SQLITE_CONSTRAINT.
    return (db.errorCode() & 0xff) == SQLITE_CONSTRAINT ? ServerStore::OpOutcome::Refused
                                                        : ServerStore::OpOutcome::Broken;
}
}  // namespace

// The batch's own changes win over the committed map. An entry in pending without a value means
// that the match was finished earlier in this batch, and the search must stop there: nextPly_
// still lists it until the commit.
std::optional<std::int64_t> ServerStore::stepsOf(std::int64_t id, const PlyChanges& pending) const {
    if (auto it = pending.find(id); it != pending.end()) return it->second;
    if (auto it = nextPly_.find(id); it != nextPly_.end()) return it->second;
    return std::nullopt;
}

// Expects the caller to hold the mutex and to have begun the transaction. It notes its effects in
// pending alone, so a batch that is given up leaves nextPly_ as it was.
ServerStore::OpOutcome ServerStore::applyLocked(const StoreOp& op, PlyChanges& pending) {
    if (const auto* c = std::get_if<CreateMatchOp>(&op)) {
        if (stepsOf(c->id, pending)) return OpOutcome::Refused;
        auto& st = insertMatch_;
        // A statement that has run must be reset before it is bound again, or SQLite rejects the
        // new values.
        st.reset();
        st.bind(1, c->id)
            .bind(2, c->start.zone)
            .bind(3, c->start.room)
            .bind(4, c->start.white)
            .bind(5, c->start.black)
            .bind(6, c->start.startedAtMs)
            .bind(7, c->start.turnClockMs)
            .bind(8, c->start.options);
        const OpOutcome outcome = outcomeOf(st.run(), db_);
        if (outcome == OpOutcome::Done) pending[c->id] = 0;
        return outcome;
    }
    if (const auto* s = std::get_if<StoredStep>(&op)) {
        // The steps of a match come in order, one after the other: a step of
        // a match not in progress, one given twice or one after a gap is the
        // caller's mistake and is refused before it reaches the log.
        const auto steps = stepsOf(s->matchId, pending);
        // With 3 steps stored, only ply 3 gets through; 2 would be a repeat and 4 would leave a
        // gap.
        if (!steps || *steps != s->ply) return OpOutcome::Refused;
        auto& st = insertStep_;
        st.reset();
        st.bind(1, s->matchId)
            .bind(2, s->ply)
            .bind(3, static_cast<std::int64_t>(s->by))
            .bind(4, std::int64_t{s->move.turn})
            .bind(5, std::int64_t{s->move.fromCol})
            .bind(6, std::int64_t{s->move.fromRow})
            .bind(7, std::int64_t{s->move.toCol})
            .bind(8, std::int64_t{s->move.toRow})
            .bind(9, s->notation)
            .bind(10, s->atMs)
            .bind(11, s->clockLeftMs);
        const OpOutcome outcome = outcomeOf(st.run(), db_);
        if (outcome == OpOutcome::Done) pending[s->matchId] = *steps + 1;
        return outcome;
    }
    const auto& f = std::get<FinishMatchOp>(op);
    const auto steps = stepsOf(f.id, pending);
    if (!steps) return OpOutcome::Refused;
    auto& ins = insertFinished_;
    ins.reset();
    ins.bind(1, f.id).bind(2, f.end.finishedAtMs);
    // Bindings survive a reset, so a game without a winner has to bind NULL explicitly; otherwise
    // the winner of the game finished before it would be stored again.
    if (f.end.winner)
        ins.bind(3, static_cast<std::int64_t>(*f.end.winner));
    else
        ins.bindNull(3);
    ins.bind(4, f.end.how).bind(5, f.end.result).bind(6, f.end.record).bind(7, *steps);
    if (!ins.run()) return outcomeOf(false, db_);
    if (db_.changes() != 1) return OpOutcome::Broken;  // the map and the table disagree
    auto& del = deleteMatch_;
    del.reset();
    del.bind(1, f.id);
    const OpOutcome outcome = outcomeOf(del.run(), db_);
    // The empty value makes later steps of this match in the same batch be refused, and has
    // apply() erase the match from the map.
    if (outcome == OpOutcome::Done) pending[f.id] = std::nullopt;
    return outcome;
}

// True means that the batch was committed, though single operations may have been refused:
// creating match 5 and then giving it plies 0 and 2 returns true with ok = true, true, false.
// False means that nothing was kept, and ok is false throughout.
bool ServerStore::apply(std::span<const StoreOp> ops, std::vector<bool>& ok) {
    std::lock_guard lock(mutex_);
    // Sized before the first possible return, so the caller may index ok whatever the result.
    ok.assign(ops.size(), false);
    sqlite::Transaction tx(db_);
    if (!tx.begun()) return false;
    // The plies the batch leads to, taken into the map once it is committed.
    PlyChanges pending;
    bool finished = false;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const OpOutcome outcome = applyLocked(ops[i], pending);
        ok[i] = outcome == OpOutcome::Done;
        finished = finished || (ok[i] && std::holds_alternative<FinishMatchOp>(ops[i]));
        if (outcome == OpOutcome::Broken) {
            ok.assign(ops.size(), false);
            return false;
        }
    }
    // Runs once, after all operations, so that it sees every match the batch removed; being in the
    // same transaction, it takes effect together with them. If the oldest match in progress has
    // first_seq 41, the steps up to 40 go.
    if (finished) {
        dropFinishedSteps_.reset();
        if (!dropFinishedSteps_.run()) {
            ok.assign(ops.size(), false);
            return false;
        }
    }
    if (!tx.commit()) {
        ok.assign(ops.size(), false);
        return false;
    }
    // Only now is the batch certain to be stored. Updating the map earlier would leave it ahead of
    // the tables after a failed commit, and the next step of the match would be refused.
    for (const auto& [id, steps] : pending)
        if (steps)
            nextPly_[id] = *steps;
        else
            nextPly_.erase(id);
    return true;
}

// Both parts are needed: apply() returns true for a refused operation as well, and only ok[0]
// tells that the match was stored. appendStep() and finishMatch() work in the same way.
bool ServerStore::createMatch(std::int64_t id, const MatchStart& start) {
    std::vector<bool> ok;
    const StoreOp op = CreateMatchOp{id, start};
    return apply(std::span(&op, 1), ok) && ok[0];
}

bool ServerStore::appendStep(const StoredStep& step) {
    std::vector<bool> ok;
    const StoreOp op = step;
    return apply(std::span(&op, 1), ok) && ok[0];
}

bool ServerStore::finishMatch(std::int64_t id, const MatchOutcome& end) {
    std::vector<bool> ok;
    const StoreOp op = FinishMatchOp{id, end};
    return apply(std::span(&op, 1), ok) && ok[0];
}

// Reads the matches and then their steps with two queries in the same id order, and joins them in
// one pass instead of asking once per match. If the second query cannot be prepared, the matches
// come back without steps.
std::vector<MatchInProgress> ServerStore::loadInProgress() {
    std::lock_guard lock(mutex_);
    std::vector<MatchInProgress> out;
    auto matches = db_.prepare(
        "SELECT id, zone, room, white, black, started_at_ms, turn_clock_ms, options"
        " FROM matches ORDER BY id");
    if (!matches) return out;
    while (matches.step() == sqlite::Statement::Row) {
        MatchInProgress m;
        m.id = matches.columnInt(0);
        m.start = {matches.columnText(1), matches.columnText(2), matches.columnText(3),
                   matches.columnText(4), matches.columnInt(5),  matches.columnInt(6),
                   matches.columnText(7)};
        out.push_back(std::move(m));
    }
    // The log may still hold steps of finished games behind those of an older match in progress;
    // the IN clause leaves them out.
    auto steps = db_.prepare(
        "SELECT match_id, ply, by_colour, turn, from_col, from_row, to_col, to_row, notation,"
        " at_ms, clock_left_ms FROM steps WHERE match_id IN (SELECT id FROM matches)"
        " ORDER BY match_id, ply");
    if (!steps) return out;
    // Moves forward only, which works because both lists are sorted by id. For matches 4, 7 and 9
    // and steps of 4, 4 and 9 it stands at 0, 0 and 2, and match 7 keeps an empty list.
    std::size_t at = 0;
    while (steps.step() == sqlite::Statement::Row) {
        StoredStep s;
        s.matchId = steps.columnInt(0);
        s.ply = steps.columnInt(1);
        s.by = steps.columnInt(2) == 1 ? Colour::Black : Colour::White;
        s.move = {static_cast<std::int32_t>(steps.columnInt(3)),
                  static_cast<std::int32_t>(steps.columnInt(4)),
                  static_cast<std::int32_t>(steps.columnInt(5)),
                  static_cast<std::int32_t>(steps.columnInt(6)),
                  static_cast<std::int32_t>(steps.columnInt(7))};
        s.notation = steps.columnText(8);
        s.atMs = steps.columnInt(9);
        s.clockLeftMs = steps.columnInt(10);
        while (at < out.size() && out[at].id < s.matchId) ++at;
        if (at < out.size() && out[at].id == s.matchId) out[at].steps.push_back(std::move(s));
    }
    return out;
}

// Finds games the player had with either colour, newest first, with the higher id first at equal
// times. Both name columns are declared NOCASE, so ASCII upper and lower case do not matter. A
// limit of 0 gives an empty list, as does a query that cannot be prepared.
std::vector<FinishedGame> ServerStore::listFinished(const std::string& player, std::size_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<FinishedGame> out;
    auto st = db_.prepare(
        "SELECT id, zone, room, white, black, started_at_ms, turn_clock_ms, options,"
        " finished_at_ms, winner, how, result, record, steps FROM finished_games"
        " WHERE white = ?1 OR black = ?1 ORDER BY finished_at_ms DESC, id DESC LIMIT ?2");
    if (!st) return out;
    st.bind(1, player).bind(2, static_cast<std::int64_t>(limit));
    while (st.step() == sqlite::Statement::Row) {
        FinishedGame g;
        g.id = st.columnInt(0);
        g.start = {st.columnText(1), st.columnText(2), st.columnText(3), st.columnText(4),
                   st.columnInt(5),  st.columnInt(6),  st.columnText(7)};
        g.end.finishedAtMs = st.columnInt(8);
        // NULL stands for a game without a winner. It has to be tested first, because SQLite reads
        // NULL as the integer 0, which would come out as White.
        if (!st.columnIsNull(9))
            g.end.winner = st.columnInt(9) == 1 ? Colour::Black : Colour::White;
        g.end.how = st.columnText(10);
        g.end.result = st.columnText(11);
        g.end.record = st.columnText(12);
        g.steps = st.columnInt(13);
        out.push_back(std::move(g));
    }
    return out;
}

// The database gets only the digest, so the returned string is the one copy of the token and
// cannot be looked up again later.
std::optional<std::string> ServerStore::issueToken(const std::string& player,
                                                   const std::string& zone, std::int64_t nowMs,
                                                   std::int64_t ttlMs) {
    std::array<std::uint8_t, kTokenBytes> raw{};
    std::size_t got = 0;
    while (got < raw.size()) {
        // The call may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from where it got to.
        const ssize_t n = ::getrandom(raw.data() + got, raw.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            engine::Log::error(std::string("store: no random bytes for a token: ") +
                               std::strerror(errno));
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    std::string token = hex(raw);
    // Hashes the hex text, not the raw bytes, so that redeemToken() can hash the string it
    // receives as it is.
    const auto digest = sha256(token);

    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(db_);
    if (!tx.begun()) return std::nullopt;
    // Expired tokens are cleared out whenever a new one is issued, in the same transaction, which
    // keeps them from piling up without a sweep of their own.
    purgeTokens_.reset();
    purgeTokens_.bind(1, nowMs);
    insertToken_.reset();
    // Issued at 1000 with a lifetime of 500, a token expires at 1500: it can be redeemed at 1499
    // but no longer at 1500.
    insertToken_.bindBlob(1, digest).bind(2, player).bind(3, zone).bind(4, nowMs).bind(
        5, nowMs + ttlMs);
    if (!purgeTokens_.run() || !insertToken_.run() || !tx.commit()) return std::nullopt;
    return token;
}

// Gives nothing for a token that is malformed, unknown, already used or expired, without telling
// which. The hash is the primary key, so at most one row can match.
std::optional<TokenOwner> ServerStore::redeemToken(const std::string& token, std::int64_t nowMs) {
    if (!looksLikeToken(token)) return std::nullopt;
    const auto digest = sha256(token);
    std::lock_guard lock(mutex_);
    auto& st = redeemToken_;
    st.reset();
    st.bindBlob(1, digest);
    std::optional<TokenOwner> owner;
    // The columns are copied out here because the next step() discards the row they belong to.
    if (st.step() == sqlite::Statement::Row && st.columnInt(2) > nowMs)
        owner = TokenOwner{st.columnText(0), st.columnText(1)};
    // RETURNING hands its rows out before the deletion is complete: run it to its end.
    while (st.step() == sqlite::Statement::Row) {
    }
    st.reset();
    return owner;
}

// Returns -1 when the query fails, so that 0 does mean an empty table. Expired tokens that have
// not been purged yet are counted too.
std::int64_t ServerStore::tokenCount() {
    std::lock_guard lock(mutex_);
    return pragmaInt(db_, "SELECT count(*) FROM session_tokens").value_or(-1);
}

// Gives the message of the latest call on the shared connection, so an operation by another thread
// in between may already have replaced the one the caller is after.
std::string ServerStore::lastError() {
    std::lock_guard lock(mutex_);
    return db_.message();
}

}  // namespace gameserver
