/*
 * Mirrors the stored settings in the set-up summary. The theme pass draws the miniature and the
 * first two pawns of the set, and the pawn pass then draws the stored choices over them, so the
 * two must run in that order. Both reread the settings on each call, which is how a choice made
 * elsewhere appears by the next frame. Slot names, by contrast, are read only on enabling.
 */
#include "setup/Launcher.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace {

void show(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}

}  // namespace

std::string_view Launcher::shownTheme(std::string_view stored) {
    // One of our own names, never a view of `stored`: callers pass
    // temporaries.
    for (std::string_view theme : {"MICROCOSMOS", "OLDPAPER", "SWEETCANDY"})
        if (stored == theme) return theme;
    // "SIMPLEWOOD" itself ends here too, along with empty and unknown names. The match is exact,
    // so "oldpaper" also gives the default.
    return kDefaultTheme;
}

const std::vector<std::string>* Launcher::themePawns() const {
    const Pion* sets = pawns.get();
    if (!sets) return nullptr;
    return sets->forTheme(shownTheme(engine::Settings::instance().getString(KEY_GAMETHEME)));
}

void Launcher::onEnable() {
    LoadTheme();
    SetPlayerPawn();
    engine::Settings& settings = engine::Settings::instance();
    if (engine::Text* l = label1AModifier.get())
        l->setText(settings.getString(KEY_PLAYER_NAME_SELECT_1));
    if (engine::Text* l = label2AModifier.get())
        l->setText(settings.getString(KEY_PLAYER_NAME_SELECT_2));
}

void Launcher::update() {
    LoadTheme();
    SetPlayerPawn();
}

void Launcher::onDisable() {
    engine::Settings::instance().save();
}

void Launcher::SetBoard() {
    LoadTheme();
    SetPlayerPawn();
}

void Launcher::LoadTheme() {
    engine::Settings& settings = engine::Settings::instance();
    // Only an empty value is replaced; an unknown name stays stored and is merely shown as the
    // default.
    if (settings.getString(KEY_GAMETHEME).empty()) {
        settings.setString(KEY_GAMETHEME, kDefaultTheme);
        settings.save();
    }
    const std::string_view theme = shownTheme(settings.getString(KEY_GAMETHEME));
    if (theme == "MICROCOSMOS")
        show(boardMini, microcosmosMini);
    else if (theme == "OLDPAPER")
        show(boardMini, oldpaperMini);
    else if (theme == "SWEETCANDY")
        show(boardMini, sweetcandyMini);
    else
        show(boardMini, simplewoodMini);

    const std::vector<std::string>* set = themePawns();
    if (!set || set->size() < 2) {
        engine::Log::warning("Launcher on " + name() + ": no pawn set for the theme");
        return;
    }
    show(receiverPlayer1, (*set)[0]);
    show(receiverPlayer2, (*set)[1]);
}

void Launcher::SetPlayerPawn() {
    const std::vector<std::string>* set = themePawns();
    // No warning here, as LoadTheme has already logged the same condition. Two pictures are the
    // minimum because the defaults are entries 0 and 1.
    if (!set || set->size() < 2) return;
    engine::Settings& settings = engine::Settings::instance();
    const std::string stored1 = settings.getString(KEY_PAWN_1);
    const std::string stored2 = settings.getString(KEY_PAWN_2);
    const bool has1 = std::find(set->begin(), set->end(), stored1) != set->end();
    const bool has2 = std::find(set->begin(), set->end(), stored2) != set->end();
    std::string pawn1 = has1 ? stored1 : (*set)[0];  // the theme refresh's defaults
    std::string pawn2 = has2 ? stored2 : (*set)[1];
    if (pawn1 == pawn2) {
        // A stored pawn can be the other slot's default after a change of
        // theme (or a hand-edited file): the slot on its default gives way,
        // slot 2 when both are stored.
        std::string& moved = (has2 && !has1) ? pawn1 : pawn2;
        const std::string& kept = (&moved == &pawn1) ? pawn2 : pawn1;
        // Takes the first picture that differs from the kept one. With the set A, B, C, nothing
        // valid for slot 1 and A stored for slot 2, both start as A and slot 1 moves to B. With B
        // stored for slot 1 and nothing valid for slot 2, slot 2 moves to A. Only the previews
        // change, not the stored pawns.
        for (const std::string& candidate : *set) {
            if (candidate != kept) {
                moved = candidate;
                break;
            }
        }
    }
    show(receiverPlayer1, pawn1);
    show(receiverPlayer2, pawn2);
}
