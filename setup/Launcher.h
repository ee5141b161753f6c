#pragma once
// The summary of the set-up screen: the theme miniature, the pawn preview of
// each slot and the two slot names, all following the stored settings. Slot 1
// plays white, slot 2 black.
//
// The previews are refreshed every frame (and on SetBoard()): the theme's
// first two pawns, then the stored pawn of each slot where the theme has it.
// Both slots never show the same pawn: when a slot's stored pawn is the
// picture the other slot falls back to (after a change of theme), that other
// slot takes the theme's first picture the stored one is not.
//
// A theme name other than the four is shown as "SIMPLEWOOD"; a missing one is
// stored as "SIMPLEWOOD".
#include <string>
#include <string_view>
#include <vector>

#include "board_view/Pion.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

class Launcher : public engine::CloneableComponent<Launcher> {
public:
    static constexpr const char* KEY_GAMETHEME = "miniName";
    static constexpr const char* KEY_PLAYER_NAME_SELECT_1 = "nameJ1";
    static constexpr const char* KEY_PLAYER_NAME_SELECT_2 = "nameJ2";
    static constexpr const char* KEY_PAWN_1 = "PawnJoueur1";
    static constexpr const char* KEY_PAWN_2 = "PawnJoueur2";
    static constexpr const char* KEY_PLAYER_NAME_LAKA_1 = "nameJWhite";
    static constexpr const char* KEY_PLAYER_NAME_LAKA_2 = "nameJBlack";
    static constexpr const char* KEY_GAME_ONLINE = "isOnline";
    static constexpr const char* kDefaultTheme = "SIMPLEWOOD";

    engine::Ref<engine::Image> receiverPlayer1;  // pawn preview of slot 1
    engine::Ref<engine::Image> receiverPlayer2;  // pawn preview of slot 2
    engine::Ref<engine::Image> boardMini;        // theme miniature
    std::string simplewoodMini = "SIMPLEWOOD";   // the miniature pictures
    std::string microcosmosMini = "MICROCOSMOS";
    std::string oldpaperMini = "OLDPAPER";
    std::string sweetcandyMini = "SWEETCANDY";
    engine::Ref<engine::Text> label1AModifier;  // slot 1's name
    engine::Ref<engine::Text> label2AModifier;  // slot 2's name
    engine::Ref<Pion> pawns;

    // The theme chooser: shows the stored theme and pawns now.
    void SetBoard();
    // Stores the default theme when none is, and shows the theme's miniature
    // and first two pawns.
    void LoadTheme();
    // Shows the stored pawn of each slot that the theme has.
    void SetPlayerPawn();

    // The theme shown for a stored "miniName": itself for the four themes,
    // "SIMPLEWOOD" otherwise. The view is of a constant, so it outlives the
    // argument.
    static std::string_view shownTheme(std::string_view stored);

protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

private:
    const std::vector<std::string>* themePawns() const;
};
