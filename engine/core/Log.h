#pragma once
// Console log with three levels. Tests install a capture sink to read what was
// logged. Free of SDL so the rules and the computer opponent can use it.
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view message) { write(LogLevel::Info, message); }
    static void warning(std::string_view message) { write(LogLevel::Warning, message); }
    static void error(std::string_view message) { write(LogLevel::Error, message); }
    static void write(LogLevel level, std::string_view message);

    // Extra receivers of every line (the log file, tests). Returns an id for
    // removeSink. Sinks run on the logging thread, one line at a time.
    static int addSink(Sink sink);
    static void removeSink(int id);
    // Silences the console (benchmarks, fuzzers); sinks still receive lines.
    static void setConsoleEnabled(bool enabled);
    static const char* levelName(LogLevel level);
};

// The message of a caught exception, for log lines; "unknown exception" when it
// is not a std::exception.
std::string describeException(std::exception_ptr error);

// Captures every line logged while it lives, from any thread; for tests.
// Read lines() once the threads that log are done.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    bool contains(LogLevel level, std::string_view text) const;
    void clear() { lines_.clear(); }

private:
    int id_;
    std::vector<Line> lines_;
};

}  // namespace engine
