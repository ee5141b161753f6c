#pragma once
// The slides of the rules page: one strip of slides behind a window, moved
// so that one slide shows at a time.
//
// The strip carries a LinkToSection, whose steps are added to where the
// strip is; the section buttons bring the strip back to its first slide
// first, so each step lands on the start of its section from there (the
// presentation at 540, the moves at 1620, the capture at 2160, multiple
// capture at 2600, in the strip's parent's units). Next and Previous go to
// the slide after or before the one in view, whatever brought it there, and
// every change is kept in a history for Back (Escape).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

class LinkToSection;

class RulesPager : public engine::CloneableComponent<RulesPager> {
public:
    enum Section : std::int32_t { Presentation, Moves, Capture, MultipleCapture, kSections };

    engine::Ref<engine::RectTransform> strip;  // carries `sections`
    engine::Ref<LinkToSection> sections;
    // Where each slide starts on the strip, in order; the first is 0.
    std::vector<float> slideTops;
    // The section each slide belongs to, -1 for none (lights no button).
    std::vector<std::int32_t> slideSection;
    std::vector<engine::Ref<engine::Button>> sectionButtons;  // by Section
    engine::Ref<engine::Button> previous, next;
    engine::Ref<engine::Text> pageNumber;     // "3 / 9"
    engine::Ref<engine::CanvasGroup> window;  // faded in on each change

    // The slide in view: the one whose start is nearest the strip's offset.
    int slide() const;
    int slideCount() const { return static_cast<int>(slideTops.size()); }

    void Next();
    void Previous();
    void GoToSection(Section s);
    // The slide shown before the current one; false when there is none.
    bool Back();

protected:
    void start() override;
    void lateUpdate() override;

private:
    float offset() const;
    void setOffset(float y);
    void changed(int from);
    std::vector<int> history_;
    int shown_ = -1;
};
