#pragma once
// The online parts of a game scene, added by the game scene builder: the
// online components (addOnlineGameComponents, active only in online games),
// each draw half's accept and refuse buttons telling the peer (the half's
// player), a QuitOnline that the "Menu" buttons enable as the player leaves
// an online game, and "OnlineWaitingPlayerDialog", shown while a host-room
// host waits in its room for the opponent.
#include "engine/core/GameObject.h"

class GameSceneController;

void addOnlineGameParts(engine::GameObject& canvas, engine::GameObject& rules,
                        engine::GameObject& drawDialog, GameSceneController& scene);

// For the whole run: a preset-room connection that the server closes for
// idleness sends the player home ("Menu"). Installed once; later calls do
// nothing.
void sendHomeOnIdleLoss();
