#include "startup/FileLogger.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/net/HttpClient.h"
#include "engine/storage/StorageFolders.h"
#include "startup/DeviceFacts.h"
#include "startup/ServiceAddress.h"

namespace fs = std::filesystem;

namespace {

std::mutex& fileMutex() {
    static std::mutex m;
    return m;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeAll(const fs::path& file, const std::string& text) {
    // Through a temporary file, so a crash leaves the old log or the new one.
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    return !ec;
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

// Drops the oldest lines until the file holds at most half the bound with
// `room` bytes still to come.
void cutOldest(const fs::path& file, std::size_t room) {
    const std::string text = readAll(file);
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

// An empty or missing file counts as ending its last line.
bool endsLine(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return true;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    return !in.get(last) || last == '\n';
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
    // A run cut short in the middle of an entry left its line unfinished:
    // glued to it, this entry would not begin a line, and a serious one would
    // go unseen.
    const std::string text = endsLine(file) ? entry : "\n" + entry;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (!ec && size + text.size() > MAX_FILE_BYTES) cutOldest(file, text.size());
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << text;
    const bool written = static_cast<bool>(out.flush());
    if (!written && !failing) engine::Log::warning("Cannot write the log file " + file.string());
    failing = !written;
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
    if (fs::exists(logFile(), ec)) {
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
    std::string content;
    {
        std::lock_guard lock(fileMutex());
        content = readAll(file);
    }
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
        const std::string now = readAll(file);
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
