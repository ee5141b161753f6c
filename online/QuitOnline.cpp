/*
 * Enabling the component hands the leaving to OnlineGameLink, whichever lobby made the game.
 */
#include "online/QuitOnline.h"

#include "online/OnlineGameLink.h"

void QuitOnline::onEnable() {
    OnlineGameLink::quit();
}
