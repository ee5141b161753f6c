#pragma once
// Press feedback of a player-list entry: while the pointer holds the entry,
// its text and icon take the pressed colour and its selection picture shows.
// A disabled manager (an unavailable entry) shows no feedback.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"

class TextChoixJoueurMgr : public engine::CloneableComponent<TextChoixJoueurMgr>,
                           public engine::PointerDownHandler,
                           public engine::PointerUpHandler {
public:
    static constexpr engine::Color kRest{195, 121, 46, 255};
    static constexpr engine::Color kPressed{70, 29, 1, 255};

    engine::Ref<engine::Button> mybutton;         // its own button
    engine::Ref<engine::Text> textToChangecolor;  // the first text below it
    engine::Ref<engine::Image> imgToChangeColor;  // the first image below that text
    engine::Ref<engine::Image> selectImg;         // shown while pressed

    void onPointerDown(engine::PointerEvent& e) override;
    void onPointerUp(engine::PointerEvent& e) override;

protected:
    void start() override;
    void onEnable() override;
    void onDisable() override;

private:
    void paint(engine::Color c, bool selected);
};
