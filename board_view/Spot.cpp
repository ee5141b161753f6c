#include "board_view/Spot.h"

#include <cmath>

#include "board_view/GameDescriptor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rules/match/Match.h"

using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Vec2;

int Spot::nearestDirection(double angle) {
    int best = 0;
    double bestDistance = 0.0;
    // West stands at both ends of the table, so angles need no wrapping: 3.0 is nearest to index 8
    // and -3.0 to index 0, both west.
    for (int i = 0; i < static_cast<int>(kDirections.size()); ++i) {
        const double d = angle - kDirections[i].angle;
        if (i == 0 || d * d < bestDistance) {
            best = i;
            bestDistance = d * d;
        }
    }
    return best;
}

RectTransform* Spot::rect() const {
    return gameObject().getComponent<RectTransform>();
}

Vec2 Spot::toBoard(Vec2 world) const {
    const RectTransform* own = rect();
    const RectTransform* board = own ? own->parentRect() : nullptr;
    return board ? board->worldToLocal(world) : world;
}

void Spot::start() {
    image = gameObject().getComponent<Image>();
    if (!image) image = &gameObject().addComponent<Image>();
    image->preserveAspect = true;
    image->raycastTarget = true;  // the pawn picture is what takes the touch
    if (RectTransform* rt = rect()) {
        // A cell 155 units high with the default factor gives a radius of about 100, so drags of
        // roughly 100 to 350 units are accepted.
        radius = rt->height() / factor;
        // Must be read before the first draw, which overwrites localRotation with the turn for the
        // pawn's colour.
        whiteRotation = rt->localRotation;
    } else {
        engine::Log::warning("Spot " + gameObject().name() + " has no RectTransform");
    }
    blackRotation = whiteRotation + 180.0f;
    draw();  // no blank frame before the first fixed step
}

void Spot::fixedUpdate() {
    draw();
}

void Spot::draw() {
    const GameDescriptor& chosen = GameDescriptor::getInstance();
    if (chosen.hasBoth()) {
        whiteSprite = chosen.whiteSprite;
        blackSprite = chosen.blackSprite;
    }
    Image* img = image.get();
    RectTransform* rt = rect();
    if (!img || !rt) return;
    const std::uint32_t word = board_(*this).getPawnAt(col, row);
    bool shown = true;
    switch (word & Board::MASK_PAWN) {
        case Board::PAWN_IS_WHITE:
            img->sprite = whiteSprite;
            rt->localRotation = whiteRotation;
            break;
        case Board::PAWN_IS_BLACK:
            img->sprite = blackSprite;
            rt->localRotation = blackRotation;
            break;
        case Board::PAWN_IS_BOTH:
            img->sprite = errorSprite;
            break;
        default:
            shown = false;
    }
    // While held, the drag image stands for the pawn; a pawn selected by a
    // tap stays on its point.
    if ((word & Board::PAWN_IS_SELECTED) && pawn) shown = false;
    img->setEnabled(shown);
    rt->localScale = {kPawnScale, kPawnScale};
}

void Spot::onPointerDown(engine::PointerEvent&) {
    Board& board = board_(*this);
    if (!board.isHuman()) return;
    const std::uint32_t word = board.getPawnAt(col, row);
    if (!(word & (Board::PAWN_IS_ACTIVE | Board::POSITION_IS_WAITING_CAPTURE))) return;
    if (word & Board::POSITION_IS_WAITING_CAPTURE) {
        engine::Log::info("Go Board4 to ..");
        board.chooseCapture(col, row);
        return;
    }
    waitedBeforePress_ = (word & Board::PAWN_IS_SELECTED) != 0;
    board.selectPawnAt(col, row);
    liftPawn(word & Board::MASK_PAWN);
}

void Spot::liftPawn(std::uint32_t colour) {
    // At most one drag image exists per point; a new press replaces one left over.
    if (pawn) pawn->destroy();
    RectTransform* own = rect();
    if (!own) return;
    GameObject& o = GameObject::create("pawn " + std::to_string(col) + " " + std::to_string(row),
                                       gameObject().parent());
    auto& rt = o.addComponent<RectTransform>();
    const float h = own->height();
    // Both anchors meet at the middle of the point's own pair, so sizeDelta alone gives the size,
    // a square of the cell's height.
    rt.anchorMin = rt.anchorMax = lerp(own->anchorMin, own->anchorMax, 0.5f);
    rt.sizeDelta = {h, h};
    rt.localRotation = colour == Board::PAWN_IS_WHITE ? whiteRotation : blackRotation;
    rt.setPosition(own->position());
    auto& img = o.addComponent<Image>();
    img.sprite = colour == Board::PAWN_IS_WHITE ? whiteSprite : blackSprite;
    img.preserveAspect = true;
    img.raycastTarget = false;  // never between the finger and the points
    pawn = &o;
}

void Spot::onDrag(engine::PointerEvent& e) {
    if (!board_(*this).isHuman() || !pawn) return;
    RectTransform* held = pawn->getComponent<RectTransform>();
    RectTransform* own = rect();
    if (!held || !own) return;
    held->setPosition(e.position);
    eventElastique(own->position(), held->position());
}

void Spot::onPointerUp(engine::PointerEvent&) {
    Board& board = board_(*this);
    // The board changed under the finger (a new game, the turn gone): no
    // move, but the lifted pawn must not stay on the screen.
    if (!board.isHuman()) {
        abandonDrag();
        return;
    }
    if (!(board.getPawnAt(col, row) & Board::PAWN_IS_ACTIVE)) {
        abandonDrag();
        // A touch on a pawn that cannot move takes back the one waiting
        // for its destination.
        board.deselectPawn();
        return;
    }
    if (!pawn) {
        board.deselectPawn();
        return;
    }
    RectTransform* held = pawn->getComponent<RectTransform>();
    RectTransform* own = rect();
    const Vec2 origin = own ? own->position() : Vec2{};
    const Vec2 moved = held ? held->position() : origin;
    const Vec2 vec = toBoard(moved) - toBoard(origin);
    if (std::sqrt(vec.x * vec.x + vec.y * vec.y) < radius) {
        // A tap: the pawn waits on its point for a tapped destination, or,
        // tapped again, is taken back.
        dropDragImage();
        // Only a pawn with a step left waits for a destination.
        if (waitedBeforePress_ || !board.canStepFrom(col, row)) board.deselectPawn();
        draw();  // back on its point at once
        return;
    }
    move(vec);
    // A handler of the move may have disabled this point (the board hidden
    // at the end of the game), which has already dropped the drag.
    if (!pawn) return;
    pawn->destroy();
    pawn.reset();
    board.deselectPawn();
    eventElastique(origin, moved);
    eventStopElastique();
}

void Spot::abandonDrag() {
    if (!pawn) return;
    dropDragImage();
    board_(*this).deselectPawn();
}

void Spot::dropDragImage() {
    if (!pawn) return;
    pawn->destroy();
    pawn.reset();
    eventStopElastique();
}

int Spot::move(Vec2 vec) {
    const float length = std::sqrt(vec.x * vec.x + vec.y * vec.y);
    if (length < radius || kLongestDrag * static_cast<double>(radius) < length) return DRAG_TOO_FAR;
    const Direction& d = kDirections[nearestDirection(std::atan2(vec.y, vec.x))];
    return board_(*this).move(col, row, col + d.dCol, row + d.dRow);
}

void Spot::onDisable() {
    abandonDrag();
}

void Spot::onCloned(const engine::CloneMap& map) {
    (void)map;
    pawn.reset();  // a copy holds nothing
}
