#pragma once
// The keys the game and its controls know, and one key press as the focused
// control receives it. The interface's own: the input library turns the
// system's key events into these and hands them to the focused control.
namespace engine {

// A, C, V and X are here for the editing shortcuts (Ctrl+A, C, V, X).
enum class Key {
    Escape,
    Space,
    Enter,
    Backspace,
    F11,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Delete,
    Tab,
    A,
    C,
    V,
    X,
    Count
};

struct KeyEvent {
    Key key = Key::Count;
    bool shift = false;
    bool ctrl = false;    // Ctrl, or Command on a Mac keyboard
    bool repeat = false;  // sent again while the key is held
};

}  // namespace engine
