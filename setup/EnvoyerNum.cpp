/*
 * Passes the slot pressed, 1 or 2, to the NumPlayerSave found at start and to the stored settings.
 * Both buttons go through send(), which still stores the slot when no NumPlayerSave was found.
 */
#include "setup/EnvoyerNum.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"

void EnvoyerNum::start() {
    if (NumPlayerSave* save = scenes().findComponent<NumPlayerSave>(true))
        numPlayer = save;
    else
        engine::Log::error("EnvoyerNum on " + name() + ": no NumPlayerSave in the scene");
}

void EnvoyerNum::EnvoyerNumJoueur1() {
    send(1);
}

void EnvoyerNum::EnvoyerNumJoueur2() {
    send(2);
}

void EnvoyerNum::send(int slot) {
    if (NumPlayerSave* save = numPlayer.get()) save->NumPlayer(slot);
    engine::Settings& settings = engine::Settings::instance();
    settings.setInt(KEY_NUM_PLAYER_CLICKED, slot);
    settings.save();
}
