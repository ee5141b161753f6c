#include "online/OnlineGameScene.h"

#include "online/CheckerManagerOnline.h"
#include "online/DisableRemotePlayer.h"
#include "online/DrawManagerOnline.h"
#include "online/OnlineController.h"
#include "rules/GameController.h"

OnlineGameObjects addOnlineGameComponents(engine::GameObject& parent,
                                          engine::GameObject* drawDialog) {
    OnlineGameObjects made;
    engine::GameObject& manager = engine::GameObject::create("OnlineManager", &parent);
    // Off until the checker has asked the scene's match.
    manager.setActive(false);
    // The draw steps of the peer go to the controller of the rules' object.
    manager.addComponent<OnlineController>().controller = parent.getComponent<GameController>();
    manager.addComponent<DisableRemotePlayer>();
    made.onlineManager = &manager;
    CheckerManagerOnline& checker = parent.addComponent<CheckerManagerOnline>();
    checker.OnlineManager = &manager;
    made.checker = &checker;
    if (drawDialog) made.draw = &drawDialog->addComponent<DrawManagerOnline>();
    return made;
}
