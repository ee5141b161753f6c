#include "engine/storage/Settings.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileRead.h"
#include "engine/storage/StorageFolders.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// File layout: {"format": 1, "settings": {"key": {"int": 3}, "name": {"string": "x"},
// "volume": {"float": 0.5}}}. The type travels with each value so a float that
// happens to be whole stays a float. A file without "format" is taken as format
// 1; a later layout must raise the number so that this version keeps off it.
constexpr std::uint64_t kFormat = 1;
// Indexed by the variant's alternative, in the file's spelling.
constexpr const char* kTypeNames[] = {"string", "int", "float"};

std::unique_ptr<Settings>& singleton() {
    static std::unique_ptr<Settings> s;
    return s;
}

// Unsigned values are checked as such: read as signed, 2^64 - 1 would pass as -1.
bool fitsInt32(const json& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
           v.get<std::int64_t>() <= INT32_MAX;
}

// A key or text as JSON shows it, quoted and escaped, bad UTF-8 replaced.
std::string shown(const std::string& s) {
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string heldAs(const json& v) {
    switch (v.type()) {
        case json::value_t::string:
            return "a string";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a float";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "null";
    }
}

// Reads one {"type": value} entry; the reason it cannot be kept otherwise.
std::optional<std::string> readEntry(const json& entry,
                                     std::variant<std::string, std::int32_t, float>& out) {
    if (!entry.is_object() || entry.size() != 1) return "not a single typed value";
    const std::string& type = entry.begin().key();
    const json& v = entry.begin().value();
    const auto mismatch = [&] { return "declared " + type + " but holds " + heldAs(v); };
    if (type == "string") {
        if (!v.is_string()) return mismatch();
        out = v.get<std::string>();
    } else if (type == "int") {
        if (!v.is_number_integer()) return mismatch();
        if (!fitsInt32(v)) return "outside the 32-bit integer range";
        out = static_cast<std::int32_t>(v.get<std::int64_t>());
    } else if (type == "float") {
        if (!v.is_number()) return mismatch();
        if (std::fabs(v.get<double>()) > std::numeric_limits<float>::max())
            return "outside the float range";
        out = static_cast<float>(v.get<double>());
    } else {
        return "has the unknown type " + shown(type);
    }
    return std::nullopt;
}

// The "format" of the file now at `file` when it is above ours: a newer
// version may have written it since this one loaded.
std::optional<std::string> newerFormatOnDisk(const fs::path& file) {
    const FileRead read = readRegularFile(file, Settings::kMaxFileBytes);
    if (!read) return std::nullopt;
    const json doc = json::parse(read.bytes, nullptr, false);
    if (!doc.is_object()) return std::nullopt;
    const auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_unsigned() ||
        format->get<std::uint64_t>() <= kFormat)
        return std::nullopt;
    return format->dump();
}

// Parses JSON text, listing each key that an object holds more than once,
// as the path of keys that leads to it: the parser keeps only the last.
json parseNotingRepeats(const std::string& text, std::vector<std::string>& repeated) {
    struct Level {
        bool object;
        std::set<std::string> keys;
        std::string key;  // the member being read
    };
    std::vector<Level> levels;
    const json::parser_callback_t note = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                levels.push_back({event == json::parse_event_t::object_start, {}, {}});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!levels.empty()) levels.pop_back();
                break;
            case json::parse_event_t::key:
                if (!levels.empty() && parsed.is_string()) {
                    Level& level = levels.back();
                    level.key = parsed.get<std::string>();
                    if (!level.keys.insert(level.key).second) {
                        std::string path;
                        for (const Level& l : levels)
                            if (l.object) path += (path.empty() ? "" : " > ") + shown(l.key);
                        repeated.push_back(std::move(path));
                    }
                }
                break;
            default:
                break;
        }
        return true;
    };
    return json::parse(text, note, false);
}

// Writes bytes to a fresh <file>.damaged-<UTC time> (never over an older one)
// and makes it durable; the path, or nothing with error set.
std::optional<fs::path> keepCopy(const fs::path& file, const std::string& bytes,
                                 std::string& error) {
    const std::string base = file.string() + ".damaged-" + setAsideStamp();
    for (int n = 0; n < 1000; ++n) {
        const fs::path aside = n == 0 ? base : base + "-" + std::to_string(n);
        const AtomicWrite written = writeFileAtomically(aside, bytes, false);
        if (written.outcome == AtomicWrite::Outcome::NameTaken) continue;
        if (written) return aside;
        error = written.error;
        return std::nullopt;
    }
    error = "no free name for the copy";
    return std::nullopt;
}
}  // namespace

Settings::Settings(fs::path file) : file_(std::move(file)) {
    load();
}

Settings& Settings::instance() {
    auto& s = singleton();
    if (!s) s = std::make_unique<Settings>(StorageFolders::configDir() / kFileName);
    return *s;
}

Settings& Settings::useFile(fs::path file) {
    singleton() = std::make_unique<Settings>(std::move(file));
    return *singleton();
}

std::string Settings::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
        reportTypeMismatch(key, it->second, "string");
    }
    return std::string(fallback);
}

std::int32_t Settings::getInt(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
        reportTypeMismatch(key, it->second, "int");
    }
    return fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (auto* v = std::get_if<float>(&it->second)) return *v;
        reportTypeMismatch(key, it->second, "float");
    }
    return fallback;
}

void Settings::reportTypeMismatch(std::string_view key, const Value& stored,
                                  const char* wanted) const {
    auto it = fromFile_.find(key);
    if (it == fromFile_.end()) return;  // set by the program itself, or already reported
    fromFile_.erase(it);
    std::string kept;
    if (!setAside_) {
        std::string error;
        if (auto copy = keepCopy(file_, loadedText_, error)) {
            setAside_ = std::move(copy);
            std::string().swap(loadedText_);
        } else {
            // Without a copy, the log is the only place the value survives.
            std::string value;
            if (auto* s = std::get_if<std::string>(&stored))
                value = shown(*s);
            else if (auto* i = std::get_if<std::int32_t>(&stored))
                value = std::to_string(*i);
            else
                value = json(static_cast<double>(std::get<float>(stored))).dump();
            kept =
                "; no copy of the file could be kept (" + error + "), the stored value is " + value;
        }
    }
    if (setAside_) kept = "; a copy of the file as loaded is kept as " + setAside_->string();
    Log::error("Settings: " + shown(std::string(key)) + " in " + file_.string() + " is stored as " +
               kTypeNames[stored.index()] + " but read as " + wanted + "; the default is used" +
               kept);
}

void Settings::setString(std::string_view key, std::string value) {
    if (auto it = fromFile_.find(key); it != fromFile_.end()) fromFile_.erase(it);
    values_.insert_or_assign(std::string(key), Value(std::move(value)));
}
void Settings::setInt(std::string_view key, std::int32_t value) {
    if (auto it = fromFile_.find(key); it != fromFile_.end()) fromFile_.erase(it);
    values_.insert_or_assign(std::string(key), Value(value));
}
void Settings::setFloat(std::string_view key, float value) {
    if (auto it = fromFile_.find(key); it != fromFile_.end()) fromFile_.erase(it);
    values_.insert_or_assign(std::string(key), Value(value));
}

std::int32_t Settings::increment(std::string_view key) {
    const std::int32_t now = getInt(key);
    const std::int32_t next = now == std::numeric_limits<std::int32_t>::max() ? now : now + 1;
    setInt(key, next);
    return next;
}

bool Settings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (auto it = fromFile_.find(key); it != fromFile_.end()) fromFile_.erase(it);
}

void Settings::deleteAll() {
    values_.clear();
    fromFile_.clear();
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
}

bool Settings::save() {
    if (!saveRefusal_.empty()) {
        Log::error("Settings: not saving over " + file_.string() + ": " + saveRefusal_);
        return false;
    }
    return write(values_);
}

bool Settings::write(const Values& entries) const {
    json values = json::object();
    for (const auto& [key, value] : entries) {
        if (auto* s = std::get_if<std::string>(&value))
            values[key] = {{"string", *s}};
        else if (auto* i = std::get_if<std::int32_t>(&value))
            values[key] = {{"int", *i}};
        else {
            const float f = std::get<float>(value);
            // JSON has no NaN or infinity; store 0 rather than an unreadable file.
            values[key] = {{"float", std::isfinite(f) ? static_cast<double>(f) : 0.0}};
        }
    }
    const json doc{{"format", kFormat}, {"settings", values}};
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const json::type_error&) {
        // JSON text is UTF-8. Rather than lose the whole save over one value
        // (a name pasted from elsewhere), its bad bytes are stored as U+FFFD.
        for (const auto& [key, value] : entries) {
            const auto* s = std::get_if<std::string>(&value);
            if (shown(key) != json(key).dump(-1, ' ', false, json::error_handler_t::ignore) ||
                (s && shown(*s) != json(*s).dump(-1, ' ', false, json::error_handler_t::ignore)))
                Log::warning("Settings: key " + shown(key) +
                             " or its text is not valid UTF-8; bad bytes are saved as U+FFFD");
        }
        text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    }

    // A file past the limit would be set aside at the next load: the old
    // file, which still reads, is worth more.
    if (text.size() > kMaxFileBytes) {
        Log::error("Settings: not saving " + file_.string() + ": it would take " +
                   std::to_string(text.size()) + " bytes, more than the limit of " +
                   std::to_string(kMaxFileBytes) + " bytes of a settings file");
        return false;
    }
    std::error_code ec;
    const fs::path dir = file_.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    // The format on disk is checked last, once the new text is safe, so that
    // only a write in the last moment can slip past.
    const AtomicWrite written = writeFileAtomically(file_, text, true, [this] {
        const auto newer = newerFormatOnDisk(file_);
        if (newer)
            Log::error("Settings: not saving over " + file_.string() +
                       ": it was written by a newer version of the game (format " + *newer +
                       ") since it was loaded");
        return !newer;
    });
    if (written.outcome == AtomicWrite::Outcome::Failed)
        Log::error("Settings: cannot save " + file_.string() + ": " + written.error);
    return bool(written);
}

void Settings::reload() {
    load();
}

void Settings::load() {
    values_.clear();
    fromFile_.clear();
    std::string().swap(loadedText_);
    setAside_.reset();
    saveRefusal_.clear();
    std::error_code ec;
    std::string text;
    std::string problem;  // set when the file cannot be read as a whole
    {
        FileRead read = readRegularFile(file_, kMaxFileBytes);
        switch (read.outcome) {
            case FileRead::Outcome::Read:
                text = std::move(read.bytes);
                break;
            case FileRead::Outcome::Missing:
                return;
            case FileRead::Outcome::NotRegular:
                problem = "is " + read.error;
                break;
            case FileRead::Outcome::TooLarge:
                problem = "is " + read.error + ", the limit of a settings file";
                break;
            case FileRead::Outcome::Failed:
                problem = "cannot be read: " + read.error;
                break;
        }
    }
    json doc;
    std::vector<std::string> repeated;  // keys given more than once
    if (problem.empty()) {
        doc = parseNotingRepeats(text, repeated);
        if (doc.is_discarded()) problem = "is not valid JSON";
    }
    // The format is looked at before the layout: a newer version may lay the
    // file out in a way this one cannot tell from damage.
    if (problem.empty() && doc.is_object() && doc.contains("format")) {
        const json& format = doc["format"];
        if (!format.is_number_unsigned() || format.get<std::uint64_t>() == 0) {
            problem = "has a bad \"format\" " +
                      format.dump(-1, ' ', false, json::error_handler_t::replace);
        } else if (format.get<std::uint64_t>() > kFormat) {
            saveRefusal_ =
                "it was written by a newer version of the game (format " + format.dump() + ")";
            Log::warning("Settings: " + file_.string() +
                         " was written by a newer version of the game (format " + format.dump() +
                         "); it is left untouched, defaults are used and nothing is saved over it");
            return;
        }
    }
    if (problem.empty() &&
        (!doc.is_object() || !doc.contains("settings") || !doc["settings"].is_object()))
        problem = "has no settings object";
    if (!problem.empty()) {
        const std::string base = file_.string() + ".damaged-" + setAsideStamp();
        const std::optional<fs::path> aside = renameToFreeName(
            file_, [&](int n) { return n == 0 ? base : base + "-" + std::to_string(n); }, 1000, ec);
        if (!aside) {
            saveRefusal_ = "it is damaged and could not be set aside";
            Log::error("Settings: " + file_.string() + " " + problem +
                       "; it could not be set aside (" + ec.message() +
                       "); using defaults, and it will not be saved over");
            return;
        }
        setAside_ = aside;
        Log::error("Settings: " + file_.string() + " " + problem + "; moved to " + aside->string() +
                   "; using defaults");
        return;
    }

    std::vector<std::pair<std::string, std::string>> dropped;  // key, why
    for (auto& [key, entry] : doc["settings"].items()) {
        std::variant<std::string, std::int32_t, float> value;
        if (auto why = readEntry(entry, value)) {
            dropped.emplace_back(key, std::move(*why));
            continue;
        }
        fromFile_.insert(key);
        values_.emplace(key, std::move(value));
    }
    if (dropped.empty() && repeated.empty()) {
        loadedText_ = std::move(text);
        return;
    }

    for (const auto& [key, why] : dropped)
        Log::error("Settings: " + file_.string() + ": dropped " + shown(key) + ": " + why);
    // The earlier values of a key given twice are gone from what was read,
    // and a save would drop them from the file too.
    for (const std::string& path : repeated)
        Log::error("Settings: " + file_.string() + ": " + path +
                   " is given more than once; only its last value is kept");
    std::string error;
    auto copy = keepCopy(file_, text, error);
    if (!copy) {
        // Rewriting the file now would lose the dropped entries for good.
        saveRefusal_ = "its damaged entries could not be copied aside";
        loadedText_ = std::move(text);
        Log::error("Settings: cannot keep a copy of " + file_.string() + " (" + error +
                   "); it is left as it is and will not be saved over");
        return;
    }
    setAside_ = std::move(copy);
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    const std::size_t damaged = dropped.size() + repeated.size();
    Log::error("Settings: " + file_.string() + " had " +
               count(damaged, "damaged entry", "damaged entries") + "; a copy is kept as " +
               setAside_->string() + "; " + count(values_.size(), "setting is", "settings are") +
               " kept");
    // With the copy safe, drop the bad entries from the file so the next start
    // does not report them again. If this fails the file stays as it was, and
    // the next load repeats all this.
    write(values_);
}

}  // namespace engine
