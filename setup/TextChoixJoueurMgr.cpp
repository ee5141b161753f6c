#include "setup/TextChoixJoueurMgr.h"

#include "engine/core/GameObject.h"

namespace {

// The first component of type T strictly below `o`, depth first.
template <class T>
T* firstBelow(const engine::GameObject& o) {
    for (engine::GameObject* child : o.children())
        if (T* t = child->getComponentInChildren<T>(true)) return t;
    return nullptr;
}

}  // namespace

void TextChoixJoueurMgr::start() {
    mybutton = gameObject().getComponent<engine::Button>();
    textToChangecolor = firstBelow<engine::Text>(gameObject());
    if (engine::Text* text = textToChangecolor.get())
        imgToChangeColor = firstBelow<engine::Image>(text->gameObject());
    paint(kRest, false);
}

void TextChoixJoueurMgr::onPointerDown(engine::PointerEvent&) {
    paint(kPressed, true);
}

void TextChoixJoueurMgr::onPointerUp(engine::PointerEvent&) {
    paint(kRest, false);
}

// A press cut short (the entry turned unavailable, the list closed) must not
// leave the entry looking held when it shows again.
void TextChoixJoueurMgr::onEnable() {
    paint(kRest, false);
}

void TextChoixJoueurMgr::onDisable() {
    if (engine::Text* text = textToChangecolor.get()) text->color = kRest;
    if (engine::Image* image = imgToChangeColor.get()) image->color = kRest;
    // While the object itself is going inactive, onEnable hides the mark.
    if (gameObject().activeInHierarchy())
        if (engine::Image* select = selectImg.get()) select->gameObject().setActive(false);
}

void TextChoixJoueurMgr::paint(engine::Color c, bool selected) {
    if (engine::Text* text = textToChangecolor.get()) text->color = c;
    if (engine::Image* image = imgToChangeColor.get()) image->color = c;
    if (engine::Image* select = selectImg.get()) select->gameObject().setActive(selected);
}
