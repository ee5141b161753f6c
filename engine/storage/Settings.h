#pragma once
// The stored key-value settings: text, integer and float values by key.
//
// Reads see writes at once; nothing reaches the disk until save(), which
// replaces the file atomically (temporary file, fsync, rename), so a crash
// leaves the old file or the new one, never a mix. A file that cannot be read
// or parsed is renamed to <file>.damaged-<UTC time>, an error is logged and
// the settings start empty: never half-read. A key holds one type; reading
// it as another type gives the default.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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

    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    void setString(std::string_view key, std::string value);
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);

    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();
    std::vector<std::string> keys() const;

    // Writes every value; false (and an error logged) when the file could not
    // be written, in which case the old file is untouched.
    bool save();
    // Rereads the file, dropping unsaved changes.
    void reload();

    const std::filesystem::path& file() const { return file_; }
    // Set when the last load found a damaged file: where it was moved.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

private:
    using Value = std::variant<std::string, std::int32_t, float>;
    void load();
    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    std::optional<std::filesystem::path> setAside_;
};

}  // namespace engine
