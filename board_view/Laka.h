#pragma once
// The game start: resets the main board and starts the first turn, with
// black first when white is the vela master, white first when black is, and
// otherwise the match's first player ("playerMain"); an online match
// always opens with white, on both devices. While the computer or the remote player
// has white, the view is turned to landscape-right so the person playing
// black sees the board from black's side; leaving the game turns it back.
//
// The turn goes through the platform's drawing orientation, which also maps
// pointer positions back, so the board points keep reading drags in board
// terms. Without a platform (tests, tools) only Screen's value changes.
#include "engine/core/Component.h"
#include "engine/render/Graphics.h"

class Laka : public engine::CloneableComponent<Laka> {
public:
    bool hasRotated = false;

    // Turns the whole view (and the pointer mapping with it).
    static void setScreenOrientation(engine::Orientation orientation);

protected:
    void start() override;
    void update() override;
    void onDisable() override;
};
