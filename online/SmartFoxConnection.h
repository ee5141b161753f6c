#pragma once
// The holder of the host-room lobby's connection: one client, made with the
// debug flag, for the host-room client LoginInterface and SmartFoxInterface.
// It has nothing to do with SmartFoxManager's connection.
//
// Instance() makes the holder on an object of its own when there is none.
// The object survives scene changes: the host-room client keeps using this
// client after it has loaded the game scene. Disconnect(), and the holder's
// destruction (the application quitting), close the connection and drop the
// client.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "gameserver/client/Client.h"

class SmartFoxConnection : public engine::Component {
public:
    static engine::Ref<SmartFoxConnection> mInstance;
    static bool debug;
    std::unique_ptr<gameserver::Client> smartFox;

    static SmartFoxConnection& Instance();
    // The holder if there is one; never makes one.
    static SmartFoxConnection* existing();

    bool connectionSuccess() const { return connectionSuccess_; }
    void setConnectionSuccess(bool success) { connectionSuccess_ = success; }
    // The holder has a client.
    bool IsInitialized() const { return static_cast<bool>(smartFox); }

    void Disconnect();

protected:
    void onDestroy() override;

private:
    bool connectionSuccess_ = false;
};
