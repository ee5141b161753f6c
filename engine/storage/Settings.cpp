#include "engine/storage/Settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
#include "engine/storage/StorageFolders.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// File layout: {"format": 1, "settings": {"key": {"int": 3}, "name": {"string": "x"},
// "volume": {"float": 0.5}}}. The type travels with each value so a float that
// happens to be whole stays a float.
constexpr int kFormat = 1;

std::unique_ptr<Settings>& singleton() {
    static std::unique_ptr<Settings> s;
    return s;
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Unsigned values are checked as such: read as signed, 2^64 - 1 would pass as -1.
bool fitsInt32(const json& v) {
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
    return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
           v.get<std::int64_t>() <= INT32_MAX;
}

// Writes all of data to fd; false on any short or failed write.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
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
    if (it != values_.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(fallback);
}

std::int32_t Settings::getInt(std::string_view key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return fallback;
}

float Settings::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}

void Settings::setString(std::string_view key, std::string value) {
    values_.insert_or_assign(std::string(key), Value(std::move(value)));
}
void Settings::setInt(std::string_view key, std::int32_t value) {
    values_.insert_or_assign(std::string(key), Value(value));
}
void Settings::setFloat(std::string_view key, float value) {
    values_.insert_or_assign(std::string(key), Value(value));
}

bool Settings::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Settings::deleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void Settings::deleteAll() {
    values_.clear();
}

std::vector<std::string> Settings::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : values_) out.push_back(k);
    return out;
}

bool Settings::save() {
    json values = json::object();
    for (const auto& [key, value] : values_) {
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
        const auto shown = [](const std::string& s) {
            return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
        };
        for (const auto& [key, value] : values_) {
            const auto* s = std::get_if<std::string>(&value);
            if (shown(key) != json(key).dump(-1, ' ', false, json::error_handler_t::ignore) ||
                (s && shown(*s) != json(*s).dump(-1, ' ', false, json::error_handler_t::ignore)))
                Log::warning("Settings: key " + shown(key) +
                             " or its text is not valid UTF-8; bad bytes are saved as U+FFFD");
        }
        text = doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    }

    std::error_code ec;
    const fs::path dir = file_.parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    // A fresh name per save: two saves of one file at once (two holders, two
    // threads) must not write into the same temporary file.
    std::string tmpName = file_.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::error("Settings: cannot write a temporary file next to " + file_.string() + ": " +
                   std::strerror(errno));
        return false;
    }
    const fs::path tmp = tmpName;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        Log::error("Settings: writing " + tmp.string() + " failed: " + std::strerror(savedErrno));
        fs::remove(tmp, ec);
        return false;
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        Log::error("Settings: cannot replace " + file_.string() + ": " + std::strerror(errno));
        fs::remove(tmp, ec);
        return false;
    }
    // Make the rename itself durable.
    if (const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void Settings::reload() {
    load();
}

void Settings::load() {
    values_.clear();
    setAside_.reset();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;

    std::string problem;
    std::map<std::string, Value, std::less<>> read;
    {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        if (!in.is_open() || (in.fail() && !in.eof())) problem = "cannot be read";
        if (problem.empty()) {
            // Everything is checked before anything is kept: all or nothing.
            json doc = json::parse(buf.str(), nullptr, false);
            if (doc.is_discarded())
                problem = "is not valid JSON";
            else if (!doc.is_object() || !doc.contains("settings") || !doc["settings"].is_object())
                problem = "has no settings object";
            else
                for (auto& [key, entry] : doc["settings"].items()) {
                    if (!entry.is_object() || entry.size() != 1) {
                        problem = "has a malformed entry \"" + key + "\"";
                        break;
                    }
                    const std::string type = entry.begin().key();
                    const json& v = entry.begin().value();
                    if (type == "string" && v.is_string())
                        read.emplace(key, Value(v.get<std::string>()));
                    else if (type == "int" && fitsInt32(v))
                        read.emplace(key, Value(static_cast<std::int32_t>(v.get<std::int64_t>())));
                    else if (type == "float" && v.is_number() &&
                             std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())
                        read.emplace(key, Value(static_cast<float>(v.get<double>())));
                    else {
                        problem = "has a bad value for \"" + key + "\"";
                        break;
                    }
                }
        }
    }
    if (problem.empty()) {
        values_ = std::move(read);
        return;
    }
    fs::path aside = file_.string() + ".damaged-" + utcStamp();
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = file_.string() + ".damaged-" + utcStamp() + "-" + std::to_string(n);
    fs::rename(file_, aside, ec);
    if (ec) {
        Log::error("Settings: " + file_.string() + " " + problem + "; it could not be set aside (" +
                   ec.message() + "); using defaults");
        return;
    }
    setAside_ = aside;
    Log::error("Settings: " + file_.string() + " " + problem + "; moved to " + aside.string() +
               "; using defaults");
}

}  // namespace engine
