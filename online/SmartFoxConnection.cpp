#include "online/SmartFoxConnection.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

engine::Ref<SmartFoxConnection> SmartFoxConnection::mInstance;
bool SmartFoxConnection::debug = true;

SmartFoxConnection* SmartFoxConnection::existing() {
    SmartFoxConnection* h = mInstance.get();
    if (!h || h->destroyRequested() || h->gameObject().destroyRequested()) return nullptr;
    return h;
}

SmartFoxConnection& SmartFoxConnection::Instance() {
    if (SmartFoxConnection* h = existing()) return *h;
    engine::GameObject& object = engine::GameObject::create("SmartFoxConnection");
    // Kept through scene changes: freeing it with the lobby scene would take
    // the connection (and the client its users still hold) with it.
    object.dontDestroyOnLoad();
    SmartFoxConnection& holder = object.addComponent<SmartFoxConnection>();
    holder.smartFox = std::make_unique<gameserver::Client>(debug);
    // Its messages are handled in a frame: a loop at rest comes for them at once.
    holder.smartFox->setIncomingNotifier([] { engine::Engine::requestFrame(); });
    mInstance = &holder;
    return holder;
}

void SmartFoxConnection::Disconnect() {
    if (smartFox && smartFox->isConnected()) smartFox->disconnect();
    smartFox.reset();
}

void SmartFoxConnection::onDestroy() {
    Disconnect();
}
