/*
 * Rebuilds the room lines in one task: it clears the old children, waits for the login, then
 * copies the model once per listed room. The waits spread the work over frames, so objects are
 * fetched after them and not held across them.
 */
#include "online/DisplayRoomsList.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "online/RoomInfoDisplay.h"
#include "online/SmartFoxManager.h"

void DisplayRoomsList::start() {
    startTask(refresh());
}

engine::Task DisplayRoomsList::refresh() {
    // One line a frame; a line already on its way out is not waited for again.
    for (;;) {
        // The search starts afresh each frame because the child list may change during the wait;
        // it ends when no child is left that isn't already being destroyed.
        engine::GameObject* next = nullptr;
        for (engine::GameObject* child : gameObject().children())
            if (!child->destroyRequested()) {
                next = child;
                break;
            }
        if (!next) break;
        next->destroy();
        co_await engine::endOfFrame();
    }
    SmartFoxManager::getInstance();
    co_await engine::until([] {
        SmartFoxManager* m = SmartFoxManager::existing();
        return m && m->LoginSuccess();
    });
    // Read only after the login wait, so a model destroyed meanwhile is noticed here.
    engine::GameObject* model = RoomButtonModel.get();
    gameserver::Client* client = SmartFoxManager::getInstance().smarFox();
    if (!model || !client) {
        if (!model) engine::Log::error("DisplayRoomsList: no RoomButtonModel set");
        co_return;
    }
    // A copy: making lines must not walk a list that the client may change.
    const std::vector<gameserver::RoomPtr> rooms = client->roomList();
    for (const gameserver::RoomPtr& room : rooms) {
        if (room->name() == SmartFoxManager::DEFAULT_ROOM) continue;
        engine::GameObject& line = engine::GameObject::instantiate(*model, &gameObject());
        // A copy of an inactive model would otherwise stay hidden.
        line.setActive(true);
        if (auto* rt = line.getComponent<engine::RectTransform>()) rt->localScale = {1.0f, 1.0f};
        if (auto* info = line.getComponent<RoomInfoDisplay>())
            info->setRoomName(room->name());
        else
            engine::Log::error("DisplayRoomsList: the line model has no RoomInfoDisplay");
    }
}
