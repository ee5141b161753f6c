#pragma once
// The set-up scene "Launcher": who plays white and black (a profile or one of
// the five computer characters), each side's pawn, the board theme, who moves
// first, the number of games and the vela registration, then the start of
// the game; and a second page with the player profiles.
//
// Layout on the 1920 x 1080 reference canvas: a white player's card on the
// left and a black player's card on the right (name, pawn preview, pawn
// button, first-player check), under them the board theme with its
// miniature and the series card (games, vela), and the start button at the
// bottom. The name, pawn and theme choices open as dialogs over the page.
//
// The small components below are the scene's glue between the set-up
// components and the widgets; the scene tests reach every part through
// LauncherSceneRefs.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Widgets.h"

class NotifyName;
class NotifyPawnNumber;
class NumPlayerSave;
class PersitanceChecker;
class SelectBoard;
class UIDialogManager;

// Refills the player list each time it opens: one entry per profile, then the
// five computer characters and the master, copied from `entryTemplate`
// (inactive).
class PlayerListFiller : public engine::CloneableComponent<PlayerListFiller> {
public:
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::GameObject> entryTemplate;
    engine::Ref<PersitanceChecker> store;

    // The names the list shows, in order.
    std::vector<std::string> names() const;

protected:
    void onEnable() override;
};

// An entry's click: picks it and, when the slot took the name, closes the
// list; a refused pick leaves the list open.
class NameEntryPick : public engine::CloneableComponent<NameEntryPick> {
public:
    engine::Ref<UIDialogManager> dialogs;

    NameEntryPick() = default;
    // A copy subscribes on its own when enabled.
    NameEntryPick(const NameEntryPick& o) : CloneableComponent(o), dialogs(o.dialogs) {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Subscription click_;
};

// A profile row's delete button: deletes the row it sits in.
class DeleteRowButton : public engine::CloneableComponent<DeleteRowButton> {
public:
    DeleteRowButton() = default;
    DeleteRowButton(const DeleteRowButton& o) : CloneableComponent(o) {}

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Subscription click_;
};

// Shows `shown` while `watched` is empty (the prompt of an unnamed slot).
class ShowWhileEmpty : public engine::CloneableComponent<ShowWhileEmpty> {
public:
    engine::Ref<engine::Text> watched;
    engine::Ref<engine::GameObject> shown;

protected:
    void lateUpdate() override;
};

// The vela registration in words: nobody, the first player, or the name; the
// clear button only while someone is registered.
class VelaRegistrationLabel : public engine::CloneableComponent<VelaRegistrationLabel> {
public:
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Button> clear;

protected:
    void lateUpdate() override;
};

// The stored theme's name in the selected language.
class ThemeNameLabel : public engine::CloneableComponent<ThemeNameLabel> {
public:
    engine::Ref<engine::Text> label;

protected:
    void lateUpdate() override;
};

// The pawn dialog's marks: the slot's own pawn is highlighted, the other
// slot's pawn cannot be pressed, and the title says whose pawn is chosen.
class PawnChoiceMarks : public engine::CloneableComponent<PawnChoiceMarks> {
public:
    engine::Ref<NumPlayerSave> slot;
    engine::Ref<engine::Image> preview1;
    engine::Ref<engine::Image> preview2;
    engine::Ref<engine::Text> whose;
    std::vector<engine::Ref<NotifyPawnNumber>> buttons;

protected:
    void lateUpdate() override;
};

// Highlights the thumbnail of the theme shown on the set-up screen.
class ThemeChoiceMarks : public engine::CloneableComponent<ThemeChoiceMarks> {
public:
    std::vector<engine::Ref<SelectBoard>> thumbnails;

protected:
    void lateUpdate() override;
};

// What the scene tests reach.
class LauncherSceneRefs : public engine::CloneableComponent<LauncherSceneRefs> {
public:
    engine::Ref<engine::Button> name1, name2, pawns1, pawns2, chooseBoard, start, profiles;
    engine::Ref<engine::Toggle> whiteFirst, blackFirst;
    // The master's strength on each card: easy, medium, strong.
    std::array<engine::Ref<engine::Toggle>, 3> strength1, strength2;
    engine::Ref<engine::InputField> games;
    engine::Ref<engine::Button> clearVela;
    engine::Ref<engine::Text> velaShown;
    engine::Ref<engine::GameObject> nameDialog, pawnDialog, boardDialog;
    engine::Ref<engine::GameObject> playerList;  // the entries' parent
    engine::Ref<engine::Button> closeNames, closePawns, closeBoards;
    std::vector<engine::Ref<engine::Button>> pawnButtons;
    std::vector<engine::Ref<engine::Button>> themeButtons;  // in theme order
    // The profiles page.
    engine::Ref<engine::GameObject> profilesPage;
    engine::Ref<engine::InputField> newName;
    engine::Ref<engine::Button> addProfile, profilesBack;
    engine::Ref<engine::GameObject> profileRows;
    engine::Ref<engine::GameObject> separatorHint;
    engine::Ref<engine::Dropdown> mainPlayer;
};

void buildLauncherScene(engine::SceneBuild& scene);
