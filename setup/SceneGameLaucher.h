#pragma once
// Starts a local game: bound to the control that launches one. Stores that
// the game is not online, saves, and has the scene loader load the board
// theme chosen in the set-up (the stored "miniName") as the only scene.
//
// "miniName" must name one of the game scenes (THEME_SCENES); anything else
// is refused with an error and nothing is stored or loaded.
#include <array>
#include <string_view>

#include "engine/core/Component.h"

class SceneGameLaucher : public engine::CloneableComponent<SceneGameLaucher> {
public:
    static constexpr std::array<std::string_view, 4> THEME_SCENES{"SIMPLEWOOD", "MICROCOSMOS",
                                                                  "OLDPAPER", "SWEETCANDY"};
    static bool isThemeScene(std::string_view name);

    void launch();
};
