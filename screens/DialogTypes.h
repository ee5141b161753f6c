#pragma once
// The vocabulary of dialogs: the answer a dialog gives, which buttons a
// generic question shows, and the callback that receives the answer.
#include <cstdint>
#include <functional>

enum class DialogAnswer : std::int32_t {
    PENDING = 0,  // no answer yet
    YES = 1,
    NO = 2,
    CANCEL = 3,  // the Cancel button or the Escape key
};

// Buttons of a generic question: CANCEL shows Cancel only, YES_NO shows Yes
// and No, YES_NO_CANCEL all three.
enum class DialogType : std::int32_t {
    CANCEL = 0,
    YES_NO = 1,
    YES_NO_CANCEL = 2,
};

// Receives the answer once. A std::function rather than an engine::Event:
// the callback is handed over by value, and an event's copy starts empty.
using DialogCallback = std::function<void(DialogAnswer userAnswer)>;

// The answer cell shared by a dialog and the task waiting on it, so the task
// sees a button's answer as soon as it is set.
struct UserAnswer {
    DialogAnswer value = DialogAnswer::PENDING;
};
