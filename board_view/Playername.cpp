/*
 * Puts the name for Color on the label at start, then again whenever the match found on enabling
 * reports a change for that colour.
 */
#include "board_view/Playername.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "rules/match/Match.h"

void Playername::onEnable() {
    if (Color != 1 && Color != 2) return;
    if (Match* match = findMatch())
        match_.add(match->onNameChanged.subscribe([this](int colour) {
            if (colour == Color) show();
        }));
}

void Playername::start() {
    if (Color != 1 && Color != 2) return;
    show();
}

void Playername::onDisable() {
    // The handler captures this, so it is dropped here; onEnable subscribes anew.
    match_.clear();
}

void Playername::show() {
    engine::Text* label = gameObject().getComponent<engine::Text>();
    if (!label) {
        engine::Log::warning("Playername on " + gameObject().name() + ": no Text");
        return;
    }
    label->setText(currentFacts().nameOf(Color));
}
