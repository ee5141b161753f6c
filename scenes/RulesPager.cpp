/*
 * Moves the strip of slides and keeps the buttons, the page number and the fade in step with it.
 * The strip's offset is the only record of the slide in view; slide() works the index out from it
 * each time. A move reads the index, shifts the strip, then passes the old index to changed(),
 * which records it. Back() shifts the strip without changed(), so going back adds no history.
 * lateUpdate() notices a new index by itself and repaints the controls.
 */
#include "scenes/RulesPager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/MenuSoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "scenes/UiKit.h"
#include "screens/LinkToSection.h"

using namespace engine;

namespace {
constexpr float kFadeSeconds = 0.2f;
constexpr float kFadeFrom = 0.2f;
}  // namespace

float RulesPager::offset() const {
    const RectTransform* s = strip.get();
    return s ? s->anchoredPosition.y : 0.0f;
}

void RulesPager::setOffset(float y) {
    if (RectTransform* s = strip.get()) s->anchoredPosition.y = y;
}

// With tops 0, 540 and 1080, an offset of 700 gives slide 1, being 160 from 540 and 380 from 1080.
// A tie goes to the earlier slide. With no slides the result is still 0, so check slideCount()
// before using it as an index.
int RulesPager::slide() const {
    const float at = offset();
    int best = 0;
    for (int k = 1; k < slideCount(); ++k)
        if (std::fabs(slideTops[k] - at) < std::fabs(slideTops[best] - at)) best = k;
    return best;
}

// Call it after the strip has moved, with the index read before. A move that ends on the same
// slide leaves no history, fade or sound.
void RulesPager::changed(int from) {
    if (slide() == from) return;
    history_.push_back(from);
    Log::info("rules: slide " + std::to_string(slide() + 1));
    if (CanvasGroup* w = window.get()) w->alpha = kFadeFrom;
    if (auto* s = scenes().findComponent<MenuSoundManager>()) s->playPage();
}

void RulesPager::Next() {
    const int from = slide();
    if (from + 1 >= slideCount()) return;
    setOffset(slideTops[from + 1]);
    changed(from);
}

void RulesPager::Previous() {
    const int from = slide();
    if (from == 0) return;
    setOffset(slideTops[from - 1]);
    changed(from);
}

void RulesPager::GoToSection(Section s) {
    LinkToSection* link = sections.get();
    if (!link) return;
    const int from = slide();
    // The section steps are relative, so they must start from the first slide. The old index is
    // read before this reset, or the history would record slide 0.
    setOffset(slideTops.empty() ? 0.0f : slideTops[0]);
    switch (s) {
        case Presentation:
            link->GoToPresentation();
            break;
        case Moves:
            link->GoToDeplacement();
            break;
        case Capture:
            link->GoToCapture();
            break;
        case MultipleCapture:
            link->GoTomultipleCapture();
            break;
        default:
            break;
    }
    changed(from);
}

bool RulesPager::Back() {
    if (history_.empty()) return false;
    const int to = history_.back();
    history_.pop_back();
    // An entry outside the current slides is dropped without moving the strip, yet still counts as
    // a step back.
    if (to >= 0 && to < slideCount()) setOffset(slideTops[to]);
    if (CanvasGroup* w = window.get()) w->alpha = kFadeFrom;
    if (auto* s = scenes().findComponent<MenuSoundManager>()) s->playPage();
    return true;
}

void RulesPager::start() {
    // slide() never returns -1, so the call below is sure to paint the controls.
    shown_ = -1;
    lateUpdate();
}

void RulesPager::lateUpdate() {
    // Runs before the early return below, as the fade goes on while the slide stays the same.
    // Alpha rises by 4 a second, from 0.2 to 1 in 0.2 seconds.
    if (CanvasGroup* w = window.get(); w && w->alpha < 1.0f)
        w->alpha = std::min(1.0f, w->alpha + static_cast<float>(time().unscaledDeltaTime()) *
                                                 (1.0f - kFadeFrom) / kFadeSeconds);
    const int now = slide();
    if (now == shown_) return;
    shown_ = now;
    const uikit::Palette& p = uikit::palette();
    const int section = now < static_cast<int>(slideSection.size()) ? slideSection[now] : -1;
    for (int k = 0; k < static_cast<int>(sectionButtons.size()); ++k) {
        Button* b = sectionButtons[k].get();
        if (!b) continue;
        const bool lit = k == section;
        if (auto* img = b->gameObject().getComponent<Image>())
            img->color = lit ? p.accent : p.control;
        if (auto* t = b->gameObject().getComponentInChildren<Text>())
            t->color = lit ? p.onAccent : p.text;
    }
    if (Button* b = previous.get()) b->interactable = now > 0;
    if (Button* b = next.get()) {
        // The way on stands out while there is one; a dimmed accent would
        // read as a fault rather than as the end.
        b->interactable = now + 1 < slideCount();
        if (auto* img = b->gameObject().getComponent<Image>())
            img->color = b->interactable ? p.accent : p.control;
        if (auto* t = b->gameObject().getComponentInChildren<Text>())
            t->color = b->interactable ? p.onAccent : p.text;
    }
    if (Text* t = pageNumber.get())
        t->setText(std::to_string(now + 1) + " / " + std::to_string(slideCount()));
}
