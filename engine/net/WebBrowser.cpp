/*
 * Checks a web address, starts the opener program on it as a child process and can leave a
 * detached thread to wait for its end.
 */
#include "engine/net/WebBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"

extern char** environ;

namespace engine {
namespace {
std::string& openerProgram() {
    static std::string program = "xdg-open";
    return program;
}
}  // namespace

void WebBrowser::setOpener(std::string program) {
    openerProgram() = std::move(program);
}
const std::string& WebBrowser::opener() {
    return openerProgram();
}

pid_t WebBrowser::open(const std::string& url, bool reap) {
    if (!HttpClient::isWebAddress(url)) {
        Log::error("Not opening \"" + url + "\": only http and https addresses are opened");
        return -1;
    }
    std::string program = opener();
    // argv takes writable strings, hence the local copies.
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    // Searches PATH and returns the error number instead of setting errno.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::error("Cannot start " + program + ": " + std::strerror(rc));
        return -1;
    }
    // An ended child stays a zombie until waited for; without reap that falls to the caller.
    if (reap) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return pid;
}

}  // namespace engine
