#include "scenes/FitText.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void FitText::fit() {
    Text* t = gameObject().getComponent<Text>();
    const RectTransform* rt = gameObject().getComponent<RectTransform>();
    if (!t || !rt) return;
    fitted_ = t->text();
    done_ = true;
    // Some room to spare: drawn at another scale, the rounded font size may
    // take a little more.
    const float w = rt->width() * 0.94f, h = rt->height() * 0.94f;
    for (float size = largest; size > smallest; size -= 2.0f) {
        t->fontSize = size;
        const Vec2 need = t->preferredSize(t->wrap ? w : 0.0f);
        if (need.x <= w && need.y <= h) return;
    }
    t->fontSize = smallest;
}

void FitText::lateUpdate() {
    const Text* t = gameObject().getComponent<Text>();
    if (t && (!done_ || t->text() != fitted_)) fit();
}
