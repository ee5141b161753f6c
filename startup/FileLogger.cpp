#include "startup/FileLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileRead.h"
#include "engine/storage/StorageFolders.h"
#include "startup/DeviceFacts.h"
#include "startup/ServiceAddress.h"

namespace fs = std::filesystem;

namespace {

std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

// Moves what holds the log's name out of the way, to <file>.damaged-<UTC
// time>: a FIFO, a device or a folder, a file larger than the log ever grows,
// a link to nothing. Nothing of it is lost and a fresh log begins. The lines
// saying so go to the console and, as level-1 entries, to that fresh log;
// the caller holds the file's lock.
void setAside(const fs::path& file, const std::string& why) {
    std::error_code ec;
    const std::string base = file.string() + ".damaged-" + engine::setAsideStamp();
    const std::optional<fs::path> aside = engine::renameToFreeName(
        file, [&](int n) { return n == 0 ? base : base + "-" + std::to_string(n); }, 1000, ec);
    std::string line = "the log file " + file.string() + " " + why;
    line += ec ? "; it could not be set aside (" + ec.message() + ") and nothing is written to it"
               : "; it is set aside as " + aside->string() + " and a new log begins";
    engine::Log::warning("FileLogger: " + line);
    if (ec) return;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return;
    const std::string entry = "1 : " + line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, entry.data(), entry.size());
    ::close(fd);
}

// The log's text; nothing when there is none. Anything but a regular file of
// at most MAX_FILE_BYTES is set aside, so nothing waits on a FIFO or fills
// the memory from a device.
std::optional<std::string> readLog(const fs::path& file) {
    engine::FileRead read = engine::readRegularFile(file, FileLogger::MAX_FILE_BYTES);
    if (read) return std::move(read.bytes);
    if (read.outcome == engine::FileRead::Outcome::Failed)
        setAside(file, "cannot be read (" + read.error + ")");
    else if (read.outcome != engine::FileRead::Outcome::Missing)
        setAside(file, "is " + read.error);
    return std::nullopt;
}

bool writeAll(const fs::path& file, const std::string& text) {
    // Whole or not at all, so a crash or a full disk leaves the old log.
    const engine::AtomicWrite written = engine::writeFileAtomically(file, text, true);
    if (!written) engine::Log::warning("FileLogger: " + written.error);
    return bool(written);
}

// The log opened to append an entry (and to read its last byte), or -1.
// What stands in the way of a regular file is set aside first; a FIFO, a
// device or a folder never holds the write.
int openForAppend(const fs::path& file) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(
            file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        const int openErrno = errno;
        struct stat st {};
        std::string why;
        if (fd >= 0) {
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
            ::close(fd);
        } else if (openErrno != ENXIO && openErrno != EISDIR && openErrno != ELOOP) {
            return -1;  // no right to write, a full disk: nothing there to move
        } else if (::stat(file.c_str(), &st) != 0) {
            why = std::strerror(errno);
        }
        setAside(file, why.empty() ? "is " + engine::notRegularReason(st.st_mode)
                                   : "cannot be read (" + why + ")");
    }
    return -1;
}

// Cuts a message at MAX_MESSAGE_BYTES, backing off to the start of a UTF-8
// character, and writes line breaks as escapes.
std::string entryText(const std::string& message) {
    std::string_view m = message;
    bool cut = false;
    if (m.size() > FileLogger::MAX_MESSAGE_BYTES) {
        std::size_t end = FileLogger::MAX_MESSAGE_BYTES;
        while (end > 0 && (static_cast<unsigned char>(m[end]) & 0xC0) == 0x80) --end;
        m = m.substr(0, end);
        cut = true;
    }
    std::string out;
    out.reserve(m.size() + 8);
    for (const char c : m) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    if (cut) out += " [cut]";
    return out;
}

bool writeEntry(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Drops the oldest lines until the file holds at most half the bound with
// `room` bytes still to come.
void cutOldest(const fs::path& file, std::size_t room) {
    const std::optional<std::string> read = readLog(file);
    if (!read) return;  // set aside whole: the log starts again
    const std::string& text = *read;
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        lines.emplace_back(text.data() + at, next - at);
        at = next;
    }
    constexpr std::size_t kMarkerRoom = 64;
    const std::size_t budget = FileLogger::MAX_FILE_BYTES / 2;
    std::size_t kept = 0, first = lines.size();
    while (first > 0 && kept + lines[first - 1].size() + kMarkerRoom + room <= budget) {
        --first;
        kept += lines[first].size();
    }
    bool serious = false;
    for (std::size_t i = 0; i < first; ++i) serious = serious || lines[i].starts_with('0');
    std::string out = std::string(serious ? "0" : "1") + " : log cut: " + std::to_string(first) +
                      " earlier entries dropped\n";
    for (std::size_t i = first; i < lines.size(); ++i) out += lines[i];
    if (!writeAll(file, out)) engine::Log::warning("Cannot cut the log file " + file.string());
}

// An empty file counts as ending its last line.
bool endsLine(int fd, std::uintmax_t size) {
    char last = '\n';
    return size == 0 || ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) != 1 || last == '\n';
}

bool succeeded(const engine::HttpRequest& r) {
    // Redirects are not followed: a 3xx never reached the service either.
    return r.done() && !r.networkError() && r.status() >= 200 && r.status() < 300;
}

std::string failure(const engine::HttpRequest& r) {
    if (!r.done()) return "no answer in time";
    return r.networkError() ? r.error() : "HTTP " + std::to_string(r.status());
}

// Made outside the coroutine: g++ 12 destroys the captures of a lambda written
// inside a co_await expression twice.
engine::UntilAwaitable endedOrTimedOut(std::shared_ptr<engine::HttpRequest> request,
                                       const FileLogger* logger) {
    engine::Ref<const FileLogger> self(logger);
    return engine::until([request, self] {
        const FileLogger* l = self.get();
        return request->done() || !l || l->isTimeout();
    });
}

std::string gameVersion() {
    std::string v = engine::Resources::text(FileLogger::VERSION_RESOURCE).value_or("");
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.pop_back();
    return v.empty() ? "0" : v;
}

engine::Task nothing() {
    co_return;
}

}  // namespace

fs::path FileLogger::logFile() {
    return engine::StorageFolders::dataDir() / LOGFILE;
}

bool FileLogger::holdsSeriousEntry(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '0') return true;
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return false;
}

bool FileLogger::live(const FileLogger* logger) {
    return logger && !logger->destroyRequested() &&
           !(logger->attached() && logger->gameObject().destroyRequested());
}

FileLogger& FileLogger::getInstance() {
    if (FileLogger* f = instance.get(); live(f)) return *f;
    if (!engine::Engine::exists()) {
        static FileLogger detached;
        return detached;
    }
    engine::GameObject& object = engine::GameObject::create(LOGGER_OBJECT);
    // At once, not only when it starts: made in a scene that is being
    // replaced, it would go with that scene before its first frame.
    object.dontDestroyOnLoad();
    FileLogger& made = object.addComponent<FileLogger>();
    // Made while a scene is built, it wakes with that scene; it is the
    // instance from now on all the same.
    if (!live(instance.get())) instance = &made;
    return made;
}

void FileLogger::log(int level, const std::string& message) {
    const std::string entry = std::to_string(level) + " : " + entryText(message) + "\n";
    const fs::path file = logFile();
    std::lock_guard lock(fileMutex());
    static bool failing = false;  // one console line per run of failures, not one per entry
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    int fd = openForAppend(file);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        // A run cut short in the middle of an entry left its line unfinished:
        // glued to it, this entry would not begin a line, and a serious one
        // would go unseen.
        const auto size = static_cast<std::uintmax_t>(st.st_size);
        std::string text = endsLine(fd, size) ? entry : "\n" + entry;
        if (size + text.size() > MAX_FILE_BYTES) {
            ::close(fd);
            cutOldest(file, text.size());
            fd = openForAppend(file);
            if (fd >= 0 && ::fstat(fd, &st) == 0)
                text = endsLine(fd, static_cast<std::uintmax_t>(st.st_size)) ? entry : "\n" + entry;
        }
        if (fd >= 0) {
            const bool written = writeEntry(fd, text);
            ::close(fd);
            if (!written && !failing)
                engine::Log::warning("Cannot write the log file " + file.string());
            failing = !written;
            return;
        }
    }
    if (fd >= 0) ::close(fd);
    if (!failing) engine::Log::warning("Cannot write the log file " + file.string());
    failing = true;
}

engine::Task FileLogger::computeTask() {
    engine::Log::warning("FileLogger on " + name() +
                         ": computeTask is not implemented; the task starts itself");
    return nothing();
}

void FileLogger::awake() {
    if (FileLogger* other = instance.get(); live(other) && other != this) {
        prepDone = true;  // never holds the scene loader back
        // Our object goes with us only when it carries nothing else.
        if (gameObject().components().size() == 1 && gameObject().children().empty())
            gameObject().destroy();
        else
            destroy();
        return;
    }
    instance = this;
}

void FileLogger::start() {
    if (instance.get() != this) return;
    engine::Log::info("Persistent data path : " + engine::StorageFolders::dataDir().string());
    // dontDestroyOnLoad keeps a whole tree, so the logger leaves any parent
    // rather than keep the rest of the tree alive with it.
    if (gameObject().parent()) gameObject().setParent(nullptr);
    gameObject().dontDestroyOnLoad();
    if (const std::string stored = ServiceAddress::storedBase(ServiceAddress::BUG_REPORT_HOST_KEY,
                                                              ServiceAddress::BUG_REPORT_PORT);
        !stored.empty())
        baseURL = stored;
    std::error_code ec;
    // Anything holding the name, a link to nothing too, is looked at.
    if (fs::symlink_status(logFile(), ec).type() != fs::file_type::not_found) {
        prepDone = false;
        startTime = static_cast<float>(time().realtimeSinceStartup());
        startTask(processPrevieousLog());
    } else {
        prepDone = true;
    }
}

void FileLogger::onDestroy() {
    if (instance.get() == this) instance.reset();
}

engine::Task FileLogger::processPrevieousLog() {
    const fs::path file = logFile();
    std::optional<std::string> read;
    {
        std::lock_guard lock(fileMutex());
        read = readLog(file);
    }
    if (!read) {  // gone, or set aside and a new log begun
        prepDone = true;
        co_return;
    }
    const std::string content = std::move(*read);
    if (!holdsSeriousEntry(content)) {
        std::error_code ec;
        fs::remove(file, ec);
        prepDone = true;
        co_return;
    }
    if (baseURL.empty()) {
        engine::Log::info(std::string("FileLogger: the bug-report service is not set (") +
                          ServiceAddress::BUG_REPORT_HOST_KEY + "): the log with a serious " +
                          "entry is not sent and stays in " + file.string());
        prepDone = true;
        co_return;
    }
    const engine::FormFields form = {
        {"deviceUniqueIdentifier", DeviceFacts::read().deviceUniqueIdentifier},
        {"gameName", PRODUCT_NAME},
        {"gameVersion", gameVersion()},
        {"content", content},
    };
    const long timeoutMs = std::lround(static_cast<double>(timeOut) * 1000.0);
    const auto request =
        engine::HttpClient::shared().postForm(baseURL + reportExtension, form, timeoutMs);
    co_await endedOrTimedOut(request, this);
    if (succeeded(*request)) {
        // Entries written while the upload ran were not sent: they stay.
        std::lock_guard lock(fileMutex());
        const std::string now = readLog(file).value_or("");
        std::error_code ec;
        if (now == content)
            fs::remove(file, ec);
        else if (now.starts_with(content))
            writeAll(file, now.substr(content.size()));
        // Otherwise the file was cut meanwhile: kept whole, an entry may be
        // sent twice but none is lost.
        engine::Log::info("FileLogger: the previous log was sent to " + request->url());
    } else {
        engine::Log::warning("FileLogger: " + request->url() + " : " + failure(*request) +
                             "; the log is kept for the next start");
    }
    prepDone = true;
}
