/*
 * Creates the single GameDescriptor on first request and returns it thereafter.
 */
#include "board_view/GameDescriptor.h"

std::unique_ptr<GameDescriptor> GameDescriptor::instance;

GameDescriptor& GameDescriptor::getInstance() {
    if (!instance) instance.reset(new GameDescriptor());
    return *instance;
}
