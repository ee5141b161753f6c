#pragma once
// A theme thumbnail of the board-theme dialog: the thumbnail's picture is
// named after its theme. Pressing it while the dialog ("ChoixBoardDialog") is
// open stores the theme and has the scene's Launcher show it; the "boardMore"
// thumbnail (further themes) stores nothing.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class SelectBoard : public engine::CloneableComponent<SelectBoard> {
public:
    static constexpr const char* kDialogName = "ChoixBoardDialog";
    static constexpr const char* kMoreThemes = "boardMore";

    void SetBoardSelected();

    // The theme of `thumbnail`'s picture, stored (and saved when `save`) and
    // shown; false when nothing was stored.
    static bool selectTheme(const engine::GameObject& thumbnail, bool save);
};
