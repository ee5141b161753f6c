#pragma once
// Keeps a label whose text is not known when the scene is laid out (a
// player's name, the winner's message) inside its box: whenever the text
// changes, the font takes the largest size from `largest` down to
// `smallest` at which the text fits with a little room to spare, wrapped if the label wraps. A text
// that does not fit even at `smallest` stays at `smallest`.
#include <string>

#include "engine/core/Component.h"

class FitText : public engine::CloneableComponent<FitText> {
public:
    float largest = 40.0f;
    float smallest = 32.0f;

    // Sizes the label of this object now.
    void fit();

protected:
    void lateUpdate() override;

private:
    std::string fitted_;
    bool done_ = false;
};
