#pragma once
// The stored key-value settings: text, integer and float values by key.
//
// Reads see writes at once; nothing of the program's changes reaches the disk
// until save(), which replaces the file atomically (temporary file, fsync,
// rename), so a crash leaves the old file or the new one, never a mix.
//
// Damage never costs data and is always logged:
// - a file that cannot be read or parsed as a whole is renamed to
//   <file>.damaged-<UTC time> and the settings start empty: a file larger than
//   kMaxFileBytes, a folder, FIFO or device in its place (never waited on), a
//   link to nothing or a loop of links;
// - a file with some bad entries keeps every good one: a byte-for-byte copy
//   goes to <file>.damaged-<UTC time>, each dropped key is logged with the
//   reason, and the file is rewritten with the good entries; a key given twice
//   counts as such an entry, its last value kept;
// - a file from a newer version ("format" above ours) is left untouched: the
//   settings start empty and save() refuses to replace it, as it does one
//   that a newer version wrote after this one loaded;
// - if a damaged file or its copy cannot be set aside, save() refuses too.
// A key holds one type; reading it as another type gives the fallback. When
// the value came from the file, that read is logged once and a copy of the
// file as loaded is set aside, since the caller is likely to overwrite it.
//
// Not for concurrent use: such a read changes the object, so a Settings shared
// between threads needs the caller's lock.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class Settings {
public:
    // Loads the file (absent file: empty settings).
    explicit Settings(std::filesystem::path file);

    // The game's settings: settings.json in StorageFolders::configDir(),
    // loaded on first use.
    static Settings& instance();
    // Points instance() at another file, reloading it (tests, --config-dir).
    static Settings& useFile(std::filesystem::path file);
    static constexpr const char* kFileName = "settings.json";
    // The largest file read; a larger one is set aside as damaged, and
    // save() refuses to write one. The game's own settings take a few
    // kilobytes.
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    void setString(std::string_view key, std::string value);
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);

    // Adds one to an integer (absent: 0), stopping at the largest value rather
    // than wrapping; returns the new value. For counters kept across runs.
    std::int32_t increment(std::string_view key);

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    std::vector<std::string> keys() const;

    // Writes every value; false (and an error logged) when the file could not
    // be written or must not be replaced (see above), in which case the old
    // file is untouched.
    bool save();
    // Rereads the file, dropping unsaved changes.
    void reload();

    const std::filesystem::path& file() const { return file_; }
    // Set when damage was found since the last load: where the damaged file
    // was moved, or where its copy was written.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

private:
    using Value = std::variant<std::string, std::int32_t, float>;
    using Values = std::map<std::string, Value, std::less<>>;
    void load();
    bool write(const Values& values) const;
    // Logs a read of a value from the file as another type, once per key.
    void reportTypeMismatch(std::string_view key, const Value& stored, const char* wanted) const;

    std::filesystem::path file_;
    Values values_;
    // Keys whose value is still the one read from the file: only those are
    // reported when read as another type.
    mutable std::set<std::string, std::less<>> fromFile_;
    // The file's bytes as loaded, kept until a copy of them has been set aside.
    mutable std::string loadedText_;
    mutable std::optional<std::filesystem::path> setAside_;
    // Why save() must not replace the file; empty when it may.
    std::string saveRefusal_;
};

}  // namespace engine
