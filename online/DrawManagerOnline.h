#pragma once
// The online half of the draw dialog (the game controller's draw dialog
// carries it). In an online game (stored "isOnline" is 1), showing the
// dialog turns it to face black when the local player plays black and tells
// the peer (code 3), whose own dialog then opens; each half's accept and
// refuse buttons also call AcceptDrawOnline / RefuseDrawOnline with that
// half's player (1 white, 2 black), which tell the peer (codes 4 to 7). The
// game controller's own operations do the local part.
#include "engine/core/Component.h"

class DrawManagerOnline : public engine::CloneableComponent<DrawManagerOnline> {
public:
    void AcceptDrawOnline(int player);
    void RefuseDrawOnline(int player);

protected:
    void onEnable() override;
};
