#include "engine/input/SdlEventPump.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/PointerRouter.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {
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
        default:
            return false;
    }
}
}  // namespace

SdlEventPump::SdlEventPump(Graphics& graphics, PointerRouter& router, Input& input)
    : graphics_(graphics), router_(router), input_(input) {
    // Touch already arrives as touch; don't let SDL echo it as a mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    keyboard_ = InputField::keyboardWanted().subscribe([](bool on) {
        if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
        if (on)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    });
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

SdlEventPump::~SdlEventPump() = default;

Vec2 SdlEventPump::fromViewPixels(Vec2 pixel) const {
    const Vec2 view = graphics_.toView(pixel);
    return {view.x, static_cast<float>(graphics_.height()) - view.y};
}

Vec2 SdlEventPump::toScreen(Vec2 windowPoint) const {
    return fromViewPixels(graphics_.display().windowToPixels(windowPoint));
}

Vec2 SdlEventPump::touchToScreen(float nx, float ny) const {
    return fromViewPixels(
        {nx * static_cast<float>(graphics_.width()), ny * static_cast<float>(graphics_.height())});
}

void SdlEventPump::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlEventPump::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quitRequested();
            break;
        case SDL_APP_LOWMEMORY:
            Log::warning("The system is low on memory");
            lowMemory();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            if (!keyOf(e.key.keysym.sym, k)) break;
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) {
                if (k == Key::Backspace)
                    if (InputField* f = InputField::current()) f->onBackspace();
                break;
            }
            input_.setKey(k, down);
            if (!down) break;
            if (k == Key::F11) graphics_.display().toggleFullscreen();
            if (InputField* f = InputField::current()) {
                if (k == Key::Backspace) f->onBackspace();
                if (k == Key::Enter) f->onSubmit();
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (InputField* f = InputField::current()) f->onTextInput(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            input_.setPointer(toScreen({float(e.button.x), float(e.button.y)}), true);
            router_.pointerDown(0, Input::pointerPosition());
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_ >= 0) break;
            input_.setPointer(toScreen({float(e.motion.x), float(e.motion.y)}), mouseDown_);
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
            router_.scroll(Input::pointerPosition(), e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
            if (finger_ >= 0) break;  // a second finger: not the primary pointer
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
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                router_.cancelAll();
                input_.reset();
                mouseDown_ = false;
                finger_ = -1;
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
