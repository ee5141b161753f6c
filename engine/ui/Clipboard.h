#pragma once
// The system clipboard behind a small interface, so text fields copy and
// paste through whatever is installed: the SDL clipboard while a window is
// open (the event pump installs it), a clipboard private to the process
// otherwise (headless runs), a fake in tests. Header only.
#include <string>

namespace engine {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empty when the clipboard holds no text.
    virtual std::string text() = 0;
    virtual void setText(const std::string& utf8) = 0;

    // The installed clipboard, or the process's own.
    static Clipboard& current() {
        Clipboard* c = installed();
        return c ? *c : processClipboard();
    }
    // Not owned; the installer removes it (nullptr) before it goes.
    static void install(Clipboard* clipboard) { installed() = clipboard; }
    static bool isInstalled(const Clipboard* clipboard) { return installed() == clipboard; }

private:
    static Clipboard*& installed() {
        static Clipboard* c = nullptr;
        return c;
    }
    static Clipboard& processClipboard();
};

// Text kept in memory: what a process without a window copies, only it pastes.
class MemoryClipboard : public Clipboard {
public:
    std::string text() override { return text_; }
    void setText(const std::string& utf8) override { text_ = utf8; }

private:
    std::string text_;
};

inline Clipboard& Clipboard::processClipboard() {
    static MemoryClipboard c;
    return c;
}

}  // namespace engine
