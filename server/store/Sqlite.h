#pragma once
// A small owner of one SQLite connection and its prepared statements. SQL
// texts are constants of the caller; every value goes in as a bound
// parameter, so no input ever becomes part of a statement.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver::sqlite {

class Database;

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }

    // Parameters count from 1, as in the SQL text.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bindBlob(int index, std::span<const std::uint8_t> bytes);
    Statement& bindNull(int index);

    // Row: a row can be read; Done: the statement ran to its end; any other
    // code is SQLite's error code (the database's message tells the reason).
    enum : int { Row = 100, Done = 101 };
    int step();
    // step() until Done; true when it got there. For statements without rows.
    bool run();
    // Ready to run again with new parameters.
    void reset();

    std::int64_t columnInt(int column) const;
    std::string columnText(int column) const;
    std::vector<std::uint8_t> columnBlob(int column) const;
    bool columnIsNull(int column) const;

private:
    friend class Database;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating it when missing) the database file; on failure the
    // result is closed and error says why.
    static Database open(const std::filesystem::path& file, std::string& error);

    explicit operator bool() const { return db_ != nullptr; }
    void close();

    // Runs constant SQL (pragmas, the schema); false with error set on failure.
    bool exec(const char* sql, std::string& error);
    // A prepared statement of constant SQL; an empty one on failure (see message()).
    Statement prepare(std::string_view sql);
    // The last error of this connection, with its code.
    std::string message() const;
    int errorCode() const;
    std::int64_t changes() const;

    sqlite3* handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// BEGIN IMMEDIATE on construction (the write lock is taken at once, so a
// transaction never fails half-way for want of it); rolled back on
// destruction unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return begun_; }
    bool commit();

private:
    Database& db_;
    bool begun_ = false;
    bool done_ = false;
};

// True when the code (primary or extended) says the file is not a database
// or is damaged, as opposed to a full disk or a lock.
bool isDamage(int code);

}  // namespace gameserver::sqlite
