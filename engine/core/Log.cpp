#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct Registry {
    // Held while the sinks run, so lines from several threads reach a sink one
    // at a time and removeSink() returns only once its sink is no longer
    // being called. Recursive: a sink may itself log.
    std::recursive_mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    bool console = true;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

std::string describeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown exception";
    }
}

const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view message) {
    auto& r = registry();
    bool console;
    {
        std::lock_guard lock(r.mutex);
        console = r.console;
    }
    if (console) {
        // Flushed per line: a log read through a pipe (tests, a crash) must not lose its tail.
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        std::fprintf(out, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                     message.data());
        std::fflush(out);
    }
    std::lock_guard lock(r.mutex);
    const std::map<int, Sink> sinks = r.sinks;  // a sink may add or remove sinks
    for (auto& [id, sink] : sinks) sink(level, message);
}

int Log::addSink(Sink sink) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    int id = r.nextId++;
    r.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.sinks.erase(id);
}

void Log::setConsoleEnabled(bool enabled) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.console = enabled;
}

LogCapture::LogCapture() {
    id_ = Log::addSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}
LogCapture::~LogCapture() {
    Log::removeSink(id_);
}

bool LogCapture::contains(std::string_view text) const {
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) return true;
    return false;
}
bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
