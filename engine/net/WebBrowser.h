#pragma once
// Opens a web address with the system's handler (xdg-open), started directly
// without a shell and with the address as its single argument. Anything but an
// http or https address is refused and logged.
#include <sys/types.h>

#include <string>

namespace engine {

class WebBrowser {
public:
    // The handler program; changed by tests.
    static void setOpener(std::string program);
    static const std::string& opener();
    // Returns the started process id, or -1 when refused or not started. With
    // reap, a background thread collects the process when it ends.
    static pid_t open(const std::string& url, bool reap = true);
};

}  // namespace engine
