#pragma once
// Small controls of the online screens.
//   CancelConnection  back one page of the menu (HistoryBack) on a click, on
//                     cancel() and when the back key (Escape) is released
//   CancelGame        back to the lobby (OnlineUIManager::returnLobby) on a
//                     click, on cancel() and when the back key is released
//   DisconnectOnDisable  names the online screen manager; no behaviour
// A press of the back key counts once, however long it is held: going back
// once per frame while it is held would empty the whole history in a blink.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

class UIScreenManager;
class OnlineUIManager;

class CancelConnection : public engine::CloneableComponent<CancelConnection>,
                         public engine::PointerClickHandler {
public:
    engine::Ref<UIScreenManager> manager;  // found when it starts

    void cancel();
    void onPointerClick(engine::PointerEvent&) override { cancel(); }

protected:
    void start() override;
    void update() override;
};

class CancelGame : public engine::CloneableComponent<CancelGame>,
                   public engine::PointerClickHandler {
public:
    engine::Ref<OnlineUIManager> manager;  // found when it starts

    void cancel();
    void onPointerClick(engine::PointerEvent&) override { cancel(); }

protected:
    void start() override;
    void update() override;
};

class DisconnectOnDisable : public engine::CloneableComponent<DisconnectOnDisable> {
public:
    engine::Ref<OnlineUIManager> manager;
};
