/*
 * Plays dialogs in and out by comparing, once a frame, whether a watched dialog is active with
 * what the frame before saw. A change to shown starts a fade and growth on the dialog itself; a
 * change to hidden puts the dialog back at rest and builds a picture-only copy beside it that
 * fades instead. Later frames advance whichever of the two is running. The progress of both is
 * kept in the dialog's Watched entry, which has to be registered through watch while the panel has
 * its resting size.
 */
#include "scenes/DialogMotion.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "screens/UIScreenAnimator.h"

using engine::CanvasGroup;
using engine::GameObject;
using engine::RectTransform;
using engine::Vec2;

namespace {

// Adds the group on first use, so a dialog needs none beforehand. pictureOf does not carry the
// original's group over, so a closing copy gets a fresh one here.
CanvasGroup& groupOf(GameObject& o) {
    if (auto* g = o.getComponent<CanvasGroup>()) return *g;
    return o.addComponent<CanvasGroup>();
}

void setScale(GameObject* o, Vec2 s) {
    if (RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr) rt->localScale = s;
}

Vec2 scaleOf(const GameObject* o) {
    const RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
    return rt ? rt->localScale : Vec2{1, 1};
}

// A copy of what `original` shows and nothing else: rectangles, pictures,
// labels and clipping, every picture deaf to the pointer. The copy of
// `panel` is handed back through `panelCopy`.
GameObject& pictureOf(const GameObject& original, GameObject* parent, const GameObject* panel,
                      GameObject*& panelCopy) {
    GameObject& copy = GameObject::create(original.name(), parent);
    for (const auto& c : original.components()) {
        if (c->destroyRequested()) continue;
        const bool shows = dynamic_cast<const RectTransform*>(c.get()) ||
                           dynamic_cast<const engine::Graphic*>(c.get()) ||
                           dynamic_cast<const engine::RectMask*>(c.get());
        // A disabled component shows nothing on the original, so the copy leaves it out too.
        if (!shows || !c->enabled()) continue;
        if (std::unique_ptr<engine::Component> made = c->clone()) {
            if (auto* g = dynamic_cast<engine::Graphic*>(made.get())) g->raycastTarget = false;
            copy.addComponent(std::move(made));
        }
    }
    // Compared by address, not by name. A panel inside an inactive branch is not reached, and
    // panelCopy then stays null, which setScale accepts.
    if (&original == panel) panelCopy = &copy;
    for (const GameObject* child : original.children())
        if (child->activeSelf() && !child->destroyRequested())
            pictureOf(*child, &copy, panel, panelCopy);
    return copy;
}

// Deactivated before it is destroyed, so that it leaves the screen even if the object lives on
// until the request is carried out. Null or an object already on its way out is left alone.
void drop(GameObject* o) {
    if (!o || o->destroyRequested()) return;
    o->setActive(false);
    o->destroy();
}

}  // namespace

// The watched list is not copied, since its references name the original's dialogs; a clone
// watches nothing until watch is called on it.
DialogMotion::DialogMotion(const DialogMotion& other) : CloneableComponent(other) {}

void DialogMotion::watch(GameObject& dialog, GameObject* panel) {
    Watched w;
    w.dialog = &dialog;
    w.panel = panel ? panel : &dialog;
    w.restScale = scaleOf(w.panel.get());
    watched_.push_back(w);
}

const DialogMotion::Watched* DialogMotion::find(const GameObject& dialog) const {
    for (const Watched& w : watched_)
        if (w.dialog.get() == &dialog) return &w;
    return nullptr;
}

GameObject* DialogMotion::closingCopy(const GameObject& dialog) const {
    const Watched* w = find(dialog);
    return w ? w->copy.get() : nullptr;
}

bool DialogMotion::openAtRest(const GameObject& dialog) const {
    const Watched* w = find(dialog);
    if (!w || !dialog.activeInHierarchy() || w->opening) return false;
    const auto* g = dialog.getComponent<CanvasGroup>();
    const Vec2 s = scaleOf(w->panel.get());
    return (!g || g->alpha >= 1.0f) && s.x == w->restScale.x && s.y == w->restScale.y;
}

void DialogMotion::open(Watched& w) {
    // Shown again while its copy still fades: the dialog itself takes over.
    drop(w.copy.get());
    w.copy.reset();
    w.copyPanel.reset();
    w.opening = true;
    w.openElapsed = 0.0f;
    stepOpen(w, 0.0f);
}

void DialogMotion::stepOpen(Watched& w, float dt) {
    GameObject* d = w.dialog.get();
    if (!d) return;
    w.openElapsed += dt;
    const float t =
        w.openElapsed >= kOpenSeconds - kTimeSlack ? 1.0f : w.openElapsed / kOpenSeconds;
    const float k = engine::applyEase(engine::Ease::OutCubic, t);
    groupOf(*d).alpha = k;
    const float s = kOpenFrom + (1.0f - kOpenFrom) * k;
    // With OutCubic, t = 0.5 gives k = 0.875 and a scale of 0.92 + 0.08 * 0.875 = 0.99 of rest.
    // The last step assigns restScale itself, because openAtRest compares scales exactly and a
    // rounded product could miss it.
    setScale(w.panel.get(), t >= 1.0f ? w.restScale : w.restScale * s);
    if (t >= 1.0f) w.opening = false;
}

void DialogMotion::close(Watched& w) {
    GameObject* d = w.dialog.get();
    drop(w.copy.get());
    w.copy.reset();
    w.copyPanel.reset();
    if (!d) return;
    // The copy leaves from where the dialog was, even halfway open.
    const auto* g = d->getComponent<CanvasGroup>();
    // Alpha and scale are read before the reset below; after it they would only give the resting
    // values.
    w.closeFromAlpha = g ? g->alpha : 1.0f;
    w.closeFromScale = scaleOf(w.panel.get());
    // The dialog itself is at rest for its next showing.
    w.opening = false;
    groupOf(*d).alpha = 1.0f;
    setScale(w.panel.get(), w.restScale);

    GameObject* panelCopy = nullptr;
    GameObject& copy = pictureOf(*d, d->parent(), w.panel.get(), panelCopy);
    copy.setActive(true);
    copy.setSiblingIndex(d->siblingIndex() + 1);  // where the dialog was drawn
    CanvasGroup& group = groupOf(copy);
    group.blocksRaycasts = false;
    group.interactable = false;
    w.copy = &copy;
    w.copyPanel = panelCopy;
    // The copy was cloned after the reset, at rest scale, so the size last seen on screen is put
    // back on it.
    setScale(panelCopy, w.closeFromScale);
    w.closeElapsed = 0.0f;
    stepClose(w, 0.0f);
}

void DialogMotion::stepClose(Watched& w, float dt) {
    GameObject* copy = w.copy.get();
    if (!copy) return;
    w.closeElapsed += dt;
    const float t = w.closeElapsed / kCloseSeconds;
    if (w.closeElapsed >= kCloseSeconds - kTimeSlack) {
        drop(copy);
        w.copy.reset();
        w.copyPanel.reset();
        return;
    }
    const float k = engine::applyEase(engine::Ease::InOutCubic, t);
    // Half way through, InOutCubic gives k = 0.5, so a dialog closed at alpha 0.6 is then at 0.3.
    groupOf(*copy).alpha = w.closeFromAlpha * (1.0f - k);
    const Vec2 to = w.restScale * kCloseTo;
    setScale(w.copyPanel.get(), w.closeFromScale + (to - w.closeFromScale) * k);
}

void DialogMotion::lateUpdate() {
    const float dt = static_cast<float>(time().unscaledDeltaTime());
    for (Watched& w : watched_) {
        GameObject* d = w.dialog.get();
        // Hiding a parent also counts as closing the dialog, and so does a destroy request.
        const bool shown = d && d->activeInHierarchy() && !d->destroyRequested();
        if (!w.seen) {
            w.seen = true;
            w.shown = shown;
            continue;
        }
        if (shown && !w.shown) {
            open(w);
        } else if (!shown && w.shown) {
            close(w);
        } else if (shown && w.opening) {
            stepOpen(w, dt);
        } else if (!shown) {
            stepClose(w, dt);
        }
        w.shown = shown;
    }
}

// Clearing seen makes the first look after enabling take the state again without starting a
// motion. The opening flag is kept, so a dialog caught half open and still shown goes on growing.
void DialogMotion::onDisable() {
    for (Watched& w : watched_) {
        drop(w.copy.get());
        w.copy.reset();
        w.copyPanel.reset();
        w.seen = false;
    }
}
