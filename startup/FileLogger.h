#pragma once
// The log file of the game: numbered-level entries in "log.txt" of the
// persistent data folder, kept across runs. Level 0 marks a serious entry; a
// file holding one is sent to the bug-report service at the next start, and
// a file without one is deleted then.
//
// One logger for the whole process, reached through getInstance(), which
// makes one (on an object named "Logger") when there is none; a second
// logger that wakes removes itself. As a preparation task it is done once the
// previous run's log has been handled; it starts itself when it starts and
// computeTask() is not used.
//
// What goes in the file is only what callers pass to log(); the engine's
// console log does not go there. The file is uploaded whole, so never log a
// password, a session key or the stored settings: the device's identifier in
// the upload is already a salted hash.
//
// The file is bounded: one entry holds at most MAX_MESSAGE_BYTES of message,
// and when an entry would take the file past MAX_FILE_BYTES the oldest
// entries are dropped until it holds half of that, behind a line that says
// how many went (at level 0 if a serious entry was among them, so the upload
// still happens).
//
// Only a regular file of at most MAX_FILE_BYTES is taken for the log: a FIFO,
// a device, a folder, a link to nothing or a larger file under its name is
// never waited on or read whole, but renamed as it is to
// log.txt.damaged-<UTC time>, and a new log begins with a line saying so.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "startup/PreparationTask.h"

class FileLogger : public engine::CloneableComponent<FileLogger, PreparationTask> {
public:
    static constexpr const char* LOGFILE = "log.txt";
    static constexpr const char* LOGGER_OBJECT = "Logger";
    static constexpr const char* PRODUCT_NAME = "Quillon";  // "gameName" of the upload
    static constexpr const char* VERSION_RESOURCE = "version";
    static constexpr std::uintmax_t MAX_FILE_BYTES = 256 * 1024;
    static constexpr std::size_t MAX_MESSAGE_BYTES = 4096;

    bool prepDone = false;  // the previous log has been handled
    // Where a serious log goes: baseURL followed by reportExtension. A stored
    // ServiceAddress::BUG_REPORT_HOST_KEY replaces baseURL when the logger
    // starts (https, the bug-report service's port). While baseURL is empty
    // nothing is sent and the file stays.
    std::string baseURL;
    std::string reportExtension = "/Statistiques/Log";

    // The single logger. Without a running engine, a logger attached to
    // nothing, which still writes the file.
    static FileLogger& getInstance();

    // Appends "<level> : <message>\n" to the log file, creating it (and its
    // folder) when missing. Line breaks in the message are written as "\n"
    // and "\r", so an entry is always one line and a message cannot make a
    // line of its own that reads as serious. After a last line left
    // unfinished (a run cut short while writing) a line feed comes first, so
    // the entry still begins a line.
    void log(int level, const std::string& message);

    bool isDone() const override { return prepDone; }
    // Logs that it is not implemented and does nothing.
    engine::Task computeTask() override;
    // Sends the previous log when it holds a serious entry (deleted once the
    // service took it, kept after any failure), else deletes it.
    engine::Task processPrevieousLog();

    // The log file in the persistent data folder.
    static std::filesystem::path logFile();
    // Whether a line of text begins with "0".
    static bool holdsSeriousEntry(std::string_view text);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    static bool live(const FileLogger* logger);
    inline static engine::Ref<FileLogger> instance;
};
