/*
 * Restores the first-player toggles from the settings, then copies the set-up screen's pawns,
 * names and main player to where the game reads them. The toggles are the working state: the
 * number stored is derived from the first one each time.
 */
#include "setup/SetPlayers.h"

#include <string>

#include "board_view/GameDescriptor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "setup/Launcher.h"

namespace {

void turn(const engine::Ref<engine::Toggle>& toggle, bool on) {
    if (engine::Toggle* t = toggle.get()) t->setIsOnWithoutNotify(on);
}

}  // namespace

void SetPlayers::start() {
    const std::int32_t stored = engine::Settings::instance().getInt(KEY_PLAYER_MAIN);
    if (stored == 2) {
        turn(toggle2, true);
        turn(toggle1, false);
    } else if (stored == 1) {
        turn(toggle1, true);
        turn(toggle2, false);
    }
    // Must follow the toggle restore, because it reads toggle1 back and stores the result: a
    // stored 2 turns toggle1 off, which gives 2 again.
    mainPlayer();
    engine::Log::info("choix Main in " + name());
}

void SetPlayers::mainPlayer() {
    GameDescriptor& game = GameDescriptor::getInstance();
    if (const engine::Image* white = player1pion.get()) game.whiteSprite = white->sprite;
    if (const engine::Image* black = player2pion.get()) game.blackSprite = black->sprite;
    engine::Settings& settings = engine::Settings::instance();
    const engine::Text* white = joueur1.get();
    const engine::Text* black = joueur2.get();
    settings.setString(Launcher::KEY_PLAYER_NAME_LAKA_1, white ? white->text() : std::string());
    settings.setString(Launcher::KEY_PLAYER_NAME_LAKA_2, black ? black->text() : std::string());
    const engine::Toggle* first = toggle1.get();
    // Only toggle1 decides; a missing one counts as off and gives 2.
    main = (first && first->isOn()) ? 1 : 2;
    settings.setInt(KEY_PLAYER_MAIN, main);
    settings.save();
}
