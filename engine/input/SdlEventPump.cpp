/*
 * Drains SDL's event queue once per frame and passes each event to handle(), which updates Input
 * first and then calls the key or pointer router. Positions are converted to view pixels with y
 * up, stored in Input, and read back from there for the router, so setPointer() has to come before
 * each router call. The mouse and the primary finger both drive pointer 0; mouseDown_ and finger_
 * record which of them is held. The constructor also ties SDL's text input to the wishes of the
 * input fields.
 */
#include "engine/input/SdlEventPump.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {
// Returns false and leaves out unset for a key the engine does not use, so callers must check the
// result before reading it. Letters are matched by keycode, which follows the keyboard layout, not
// by physical position.
bool keyOf(SDL_Keycode k, Key& out) {
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            out = Key::Escape;
            return true;
        case SDLK_SPACE:
            out = Key::Space;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            out = Key::Enter;
            return true;
        case SDLK_BACKSPACE:
            out = Key::Backspace;
            return true;
        case SDLK_F11:
            out = Key::F11;
            return true;
        case SDLK_LEFT:
            out = Key::Left;
            return true;
        case SDLK_RIGHT:
            out = Key::Right;
            return true;
        case SDLK_UP:
            out = Key::Up;
            return true;
        case SDLK_DOWN:
            out = Key::Down;
            return true;
        case SDLK_HOME:
            out = Key::Home;
            return true;
        case SDLK_END:
            out = Key::End;
            return true;
        case SDLK_PAGEUP:
            out = Key::PageUp;
            return true;
        case SDLK_PAGEDOWN:
            out = Key::PageDown;
            return true;
        case SDLK_DELETE:
            out = Key::Delete;
            return true;
        case SDLK_TAB:
            out = Key::Tab;
            return true;
        case SDLK_a:
            out = Key::A;
            return true;
        case SDLK_c:
            out = Key::C;
            return true;
        case SDLK_v:
            out = Key::V;
            return true;
        case SDLK_x:
            out = Key::X;
            return true;
        default:
            return false;
    }
}

bool ctrlHeld(Uint16 mod) {
#ifdef __APPLE__
    return (mod & (KMOD_CTRL | KMOD_GUI)) != 0;  // Command does what Ctrl does elsewhere
#else
    return (mod & KMOD_CTRL) != 0;
#endif
}

// SDL counts milliseconds while KeyRouter's delays are in seconds: 1500 ticks become 1.5. Presses
// and repeats must both be timed through this one clock.
double seconds(Uint64 ticks) {
    return static_cast<double>(ticks) / 1000.0;
}

// The system clipboard; SDL needs its video part (a window) for it.
class SdlClipboard final : public Clipboard {
public:
    std::string text() override {
        if (!SDL_HasClipboardText()) return {};
        // SDL allocates this string for the caller, so it is copied and then released with
        // SDL_free.
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }
    void setText(const std::string& utf8) override {
        if (SDL_SetClipboardText(utf8.c_str()) != 0)
            Log::warning(std::string("Cannot copy to the clipboard: ") + SDL_GetError());
    }
};
}  // namespace

SdlEventPump::SdlEventPump(Graphics& graphics, PointerRouter& router, Input& input)
    : graphics_(graphics), router_(router), input_(input), keys_(input) {
    // Touch already arrives as touch; don't let SDL echo it as a mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse echo is off too, or one click would arrive both as a button and as a finger,
    // both on pointer 0.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    keyboard_ = InputField::keyboardWanted().subscribe([](bool on) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
    // SDL can switch text input on by itself when video starts; it stays off until a field asks
    // for it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    if (graphics_.display().window() && SDL_WasInit(SDL_INIT_VIDEO)) {
        clipboard_ = std::make_unique<SdlClipboard>();
        // Only a raw pointer is handed over; clipboard_ keeps the ownership, so the destructor has
        // to withdraw it.
        Clipboard::install(clipboard_.get());
    }
}

SdlEventPump::~SdlEventPump() {
    // Members are still alive while this body runs, so the pointer is withdrawn before its object
    // is deleted. A clipboard installed later by other code is left in place.
    if (clipboard_ && Clipboard::isInstalled(clipboard_.get())) Clipboard::install(nullptr);
}

Vec2 SdlEventPump::fromViewPixels(Vec2 pixel) const {
    const Vec2 view = graphics_.toView(pixel);
    // Flips y from down to up: in a view 720 high, y 100 becomes 620.
    return {view.x, static_cast<float>(graphics_.height()) - view.y};
}

Vec2 SdlEventPump::toScreen(Vec2 windowPoint) const {
    // Window points and pixels differ on dense screens: with an 800-point window drawn 1600 pixels
    // wide, x 100 becomes 200.
    return fromViewPixels(graphics_.display().windowToPixels(windowPoint));
}

Vec2 SdlEventPump::touchToScreen(float nx, float ny) const {
    return fromViewPixels(
        {nx * static_cast<float>(graphics_.width()), ny * static_cast<float>(graphics_.height())});
}

void SdlEventPump::pump() {
    SDL_Event e;
    lastPumpEvents_ = 0;
    while (SDL_PollEvent(&e)) {
        ++lastPumpEvents_;
        handle(e);
    }
    // Runs after the queue is empty, so a key released in this batch has already stopped repeating
    // and sends nothing more.
    keys_.advance(seconds(SDL_GetTicks64()));
}

void SdlEventPump::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // This only raises the event; pump() still handles whatever is left in the queue.
            quitRequested();
            break;
        case SDL_APP_LOWMEMORY:
            Log::warning("The system is low on memory");
            lowMemory();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Done before the key lookup because Shift and Ctrl are not in keyOf(): pressing one
            // must still change the repeats of a key already held.
            keys_.setModifiers((e.key.keysym.mod & KMOD_SHIFT) != 0, ctrlHeld(e.key.keysym.mod));
            Key k;
            if (!keyOf(e.key.keysym.sym, k)) break;
            if (e.type == SDL_KEYUP) {
                keys_.keyUp(k);
                break;
            }
            if (e.key.repeat) break;  // the key router repeats at its own pace
            // Comes after the repeat check, so holding F11 toggles once. The key is still routed
            // below like the others.
            if (k == Key::F11) graphics_.display().toggleFullscreen();
            keys_.keyDown(k, (e.key.keysym.mod & KMOD_SHIFT) != 0, ctrlHeld(e.key.keysym.mod),
                          seconds(SDL_GetTicks64()));
            break;
        }
        case SDL_TEXTINPUT:
            keys_.text(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            input_.setPointer(toScreen({float(e.button.x), float(e.button.y)}), true);
            router_.pointerDown(0, Input::pointerPosition());
            break;
        case SDL_MOUSEMOTION:
            // While a finger is down, mouse motion is dropped, since it would move the finger's
            // press on the shared pointer 0.
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
            input_.setPointer(toScreen({float(e.motion.x), float(e.motion.y)}), mouseDown_);
            // Hovering updates Input alone; the router hears of moves only while the button is
            // held.
            if (mouseDown_) router_.pointerMove(0, Input::pointerPosition());
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = false;
            input_.setPointer(toScreen({float(e.button.x), float(e.button.y)}), false);
            router_.pointerUp(0, Input::pointerPosition());
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // Uses the last position stored in Input. preciseY can be a fraction of a step, as
            // smooth wheels and touchpads report.
            router_.scroll(Input::pointerPosition(), e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
            if (finger_ >= 0) break;  // a second finger: not the primary pointer
            // Only a new touch sets this, so a second finger still down when the first lifts does
            // not take over.
            finger_ = static_cast<long long>(e.tfinger.fingerId);
            input_.setPointer(touchToScreen(e.tfinger.x, e.tfinger.y), true);
            router_.pointerDown(0, Input::pointerPosition());
            break;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(e.tfinger.fingerId) != finger_) break;
            input_.setPointer(touchToScreen(e.tfinger.x, e.tfinger.y), true);
            router_.pointerMove(0, Input::pointerPosition());
            break;
        case SDL_FINGERUP:
            if (static_cast<long long>(e.tfinger.fingerId) != finger_) break;
            finger_ = -1;
            input_.setPointer(touchToScreen(e.tfinger.x, e.tfinger.y), false);
            router_.pointerUp(0, Input::pointerPosition());
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // Stays set until takeScreenSpoiled() reads it, so several window events in
                    // one frame count as one.
                    spoiled_ = true;
                    break;
                default:
                    break;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The releases may go to another window, so held input is ended here: pressed
                // controls get their release without a click, and key repeats stop.
                router_.cancelAll();
                keys_.releaseAll();
                input_.reset();
                mouseDown_ = false;
                // cancelAll() does not know these two fields. A stale finger_ would keep shutting
                // out new touches and mouse motion.
                finger_ = -1;
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
