#pragma once
// One point of the board: draws the pawn standing on it and turns the
// player's touches into operations of the main board.
//
// Touching a pawn marked for a capture choice chooses that capture. Pressing
// an active pawn selects it and lifts a drag image that follows the finger;
// releasing asks the board to move the pawn one step in the direction of the
// drag. Every refusal is silent: the drag image goes and the pawn is drawn on
// its point again. Input counts only while the player to move is a person on
// this device; the computer and the remote player drive the board themselves.
//
// A tap (a release nearer than `radius` to the point) leaves the pawn
// selected on the board, drawn on its point and marked, waiting for its
// destination: a tap on a neighbouring empty point (TapToMove, under the
// points) moves it there. Tapping it again, or any other pawn that is not
// active, takes the selection back; tapping another active pawn selects that
// one. Any change of the board clears the selection with the recomputation.
//
// How this maps onto the interface layer:
// - Positions handed to the rubber band are world positions (screen pixels,
//   y up); the drag image is put at the pointer's world position, so it stays
//   under the finger at any canvas scale.
// - The drag vector is measured in the board's own units, the local space of
//   the point's parent (the board rectangle), where y up is north (row - 1)
//   and x right is east. `radius` is the cell's height in the same units (the
//   point's own pawn scale left out) over `factor`, so the accepted lengths
//   follow the board's size. In landscape-right the engine maps pointer
//   positions back before routing them, so a person on the turned device gets
//   the direction the turned picture shows.
// - Pictures are sprite names; rotations are the object's localRotation in
//   degrees. The pawn is drawn at kPawnScale of its cell so neighbours never
//   touch; the drag image takes the whole cell height, a lifted pawn.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/ui/PointerEvents.h"
#include "rules/match/Match.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

// Drag feedback: the point's position and the drag image's, world pixels.
using elasticDelegate = std::function<void(engine::Vec2 origin, engine::Vec2 moved)>;
using StopelasticDelegate = std::function<void()>;

class Spot : public engine::CloneableComponent<Spot>,
             public engine::PointerDownHandler,
             public engine::DragHandler,
             public engine::PointerUpHandler {
public:
    // Result of a drag shorter than radius or longer than kLongestDrag radii;
    // no move is tried. Same value as the board's CAPTURE_NON_MARKED_PAWN.
    static constexpr int DRAG_TOO_FAR = 256;
    static constexpr double kLongestDrag = 3.5;  // in radii
    static constexpr float kPawnScale = 0.66f;

    // Drag direction table: angle (radians, atan2 of the drag in board
    // units) and the step to the target point. Both ends are west.
    struct Direction {
        double angle;
        int dCol, dRow;
    };
    static constexpr double kPi = 3.14159265358979323846;
    static constexpr std::array<Direction, 9> kDirections{{
        {-kPi, -1, 0},          // W
        {-3 * kPi / 4, -1, 1},  // SW
        {-kPi / 2, 0, 1},       // S
        {-kPi / 4, 1, 1},       // SE
        {0.0, 1, 0},            // E
        {kPi / 4, 1, -1},       // NE
        {kPi / 2, 0, -1},       // N
        {3 * kPi / 4, -1, -1},  // NW
        {kPi, -1, 0},           // W
    }};
    // Index of the nearest table angle; halfway between two, the lower index.
    static int nearestDirection(double angle);

    std::int32_t row = 0;
    std::int32_t col = 0;
    engine::Ref<engine::Image> image;  // the pawn picture; added when the component starts
    std::string blackSprite;
    std::string whiteSprite;
    std::string errorSprite;  // a point whose pawn value is 3
    float factor = 1.55f;
    float radius = 0.0f;         // shortest accepted drag, board units; set at start
    float whiteRotation = 0.0f;  // the object's own turn at start
    float blackRotation = 180.0f;
    engine::Ref<engine::GameObject> pawn;  // the drag image while a pawn is held
    engine::OwnedEvent<Spot, engine::Vec2, engine::Vec2> eventElastique;
    engine::OwnedEvent<Spot> eventStopElastique;

    // Draws the point from the board now, without waiting for the next
    // fixed step: after the board was put back without its events.
    void redraw() { draw(); }

    void onPointerDown(engine::PointerEvent& e) override;
    void onDrag(engine::PointerEvent& e) override;
    void onPointerUp(engine::PointerEvent& e) override;

    void onCloned(const engine::CloneMap& map) override;

protected:
    void start() override;
    void fixedUpdate() override;
    void onDisable() override;

private:
    MatchBoard board_;
    // Turns a drag vector (board units) into a board move; the board's result
    // code, or DRAG_TOO_FAR.
    int move(engine::Vec2 vec);
    void draw();
    void liftPawn(std::uint32_t colour);
    // Ends the hold: the drag image goes and the band is parked.
    void dropDragImage();
    // Drops the drag image without trying a move.
    void abandonDrag();
    engine::RectTransform* rect() const;
    engine::Vec2 toBoard(engine::Vec2 world) const;

    bool waitedBeforePress_ = false;  // this pawn was waiting for a destination when pressed
};
