/*
 * Reads the point's cell word from the board each frame and turns its flags into one picture, its
 * size and its visibility. The choice is made afresh each time, so a mark goes at the first redraw
 * after its flag is cleared.
 */
#include "board_view/Status.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"

void Status::start() {
    image = gameObject().getComponent<engine::Image>();
    if (!image) image = &gameObject().addComponent<engine::Image>();
    image->raycastTarget = false;
    image->preserveAspect = true;
    update();  // no blank panel before the first frame's update
}

void Status::update() {
    redraw();
}

void Status::redraw() {
    value = board_(*this).getPawnAt(col, row);
    float scale = kMarkScale;
    if (engine::Image* img = image.get()) {
        // The first match wins: a cell both dirty and selected shows the dirty picture at 0.66,
        // not the selection at 0.9.
        if (value & Board::POSITION_IS_DIRTY) {
            img->sprite = isDirty;
            img->setEnabled(true);
        } else if (value & Board::POSITION_IS_WAITING_CAPTURE) {
            img->sprite = markedForDeath;
            img->setEnabled(true);
        } else if ((value & Board::PAWN_IS_SELECTED) && !selected.empty() &&
                   board_(*this).canStepFrom(col, row)) {
            // A pawn that has nowhere to go is not marked as if it had.
            img->sprite = selected;
            img->setEnabled(true);
            scale = kSelectedScale;
        } else {
            img->setEnabled(false);
        }
    }
    // Written even when the image is hidden, so a selection's 0.9 does not linger.
    if (auto* rt = gameObject().getComponent<engine::RectTransform>())
        rt->localScale = {scale, scale};
}
