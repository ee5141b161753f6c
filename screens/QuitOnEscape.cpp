/*
 * Turns a YES answer into a quit request to the engine; another answer, or a scene where start()
 * found no UIScreenManager, leaves the application running.
 */
#include "screens/QuitOnEscape.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "screens/UIScreenManager.h"

void QuitOnEscape::start() {
    manager = scenes().findComponent<UIScreenManager>();
}

void QuitOnEscape::callBack(DialogAnswer userAnswer) {
    if (userAnswer != DialogAnswer::YES || !manager) return;
    engine::Log::info("Quitting on the player's request");
    engine().requestQuit();
}
