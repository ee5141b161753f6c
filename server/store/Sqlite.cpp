/*
 * Owns a SQLite connection and its prepared statements through move-only objects that release
 * their handles on destruction. Text goes through prepare() to a Statement, which is bound,
 * stepped, read column by column and then reset before its next use. A Transaction borrows the
 * Database by reference, so the Database has to outlive it and stay where it is. Failures come
 * back as codes, false or empty objects; nothing here throws on an SQLite error.
 */
#include "server/store/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace gameserver::sqlite {

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}
Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go before step(). A
    // view whose data() is null binds NULL, not an empty string.
    sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}
Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}
Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

int Statement::step() {
    return sqlite3_step(stmt_);
}
bool Statement::run() {
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}
void Statement::reset() {
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bound values; clearing them makes a parameter left unbound next time
    // NULL instead of the previous run's value.
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::columnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
std::string Statement::columnText(int column) const {
    // The text is fetched before its length, since the fetch may convert the value and the byte
    // count must be that of the converted form. NULL reads as an empty string; columnIsNull()
    // tells them apart.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}
std::vector<std::uint8_t> Statement::columnBlob(int column) const {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}
bool Statement::columnIsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::~Database() {
    close();
}
Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database Database::open(const std::filesystem::path& file, std::string& error) {
    Database d;
    // NOMUTEX leaves the connection without its own lock, so callers must keep threads from using
    // it at once.
    const int rc = sqlite3_open_v2(
        file.c_str(), &d.db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed.
        error = d.db_ ? d.message() : std::string(sqlite3_errstr(rc));
        d.close();
        return d;
    }
    // Another process holding a lock (a backup tool) is waited for, briefly.
    sqlite3_busy_timeout(d.db_, 2000);
    return d;
}

void Database::close() {
    // With statements still alive, close_v2 defers the real close until the last is finalized.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::exec(const char* sql, std::string& error) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return true;
    error = (msg ? std::string(msg) : std::string(sqlite3_errstr(rc))) + " (code " +
            std::to_string(rc) + ")";
    sqlite3_free(msg);
    return false;
}

Statement Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK) {
        if (stmt) sqlite3_finalize(stmt);
        return Statement();
    }
    return Statement(stmt);
}

std::string Database::message() const {
    if (!db_) return "no database";
    return std::string(sqlite3_errmsg(db_)) + " (code " +
           std::to_string(sqlite3_extended_errcode(db_)) + ")";
}
int Database::errorCode() const {
    return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
}
std::int64_t Database::changes() const {
    return sqlite3_changes64(db_);
}

Transaction::Transaction(Database& db) : db_(db) {
    std::string error;
    begun_ = db_.exec("BEGIN IMMEDIATE", error);
}
Transaction::~Transaction() {
    // A failed COMMIT leaves done_ false, so the rollback still happens here.
    if (begun_ && !done_) {
        std::string error;
        db_.exec("ROLLBACK", error);
    }
}
bool Transaction::commit() {
    if (!begun_ || done_) return false;
    std::string error;
    done_ = db_.exec("COMMIT", error);
    return done_;
}

bool isDamage(int code) {
    // The low byte of an extended code is its primary code: 779 (SQLITE_CORRUPT_INDEX) gives 11,
    // SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace gameserver::sqlite
