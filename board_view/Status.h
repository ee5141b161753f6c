#pragma once
// The mark of one point: a point the moving pawn has left during this turn
// (it may not come back), a pawn waiting for the capture choice (touch it
// to capture its line), or the pawn the player has selected (a tapped pawn
// waiting for its destination, or the point a held pawn was lifted from).
// Put it on its own object over the point's cell, drawn under the point so a
// ring shows around the pawn; it never takes touches.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "rules/match/Match.h"

namespace engine {
class Image;
}

class Status : public engine::CloneableComponent<Status> {
public:
    static constexpr float kMarkScale = 0.66f;  // the pawn's size on its cell
    // The selection's halo reaches past the pawn, short of its neighbours.
    static constexpr float kSelectedScale = 0.9f;

    std::string isDirty;         // picture of a point left during the turn
    std::string markedForDeath;  // picture of a pawn waiting for the capture choice
    std::string selected;        // picture of the selected pawn; none: not marked
    std::int32_t row = 0;
    std::int32_t col = 0;
    std::uint32_t value = 0;           // the cell word read at the last frame
    engine::Ref<engine::Image> image;  // added when the component starts

    // Shows the mark of the board now, without waiting for the next frame.
    void redraw();

protected:
    void start() override;
    void update() override;

private:
    MatchBoard board_;
};
