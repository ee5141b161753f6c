#include "board_view/PawnMotion.h"

#include <algorithm>
#include <string>

#include "board_view/Spot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"

using engine::GameObject;
using engine::Image;
using engine::RectTransform;
using engine::Vec2;

namespace {

// Drawn size of a picture that keeps its aspect in its rectangle.
float drawnSize(const RectTransform& rt) {
    return std::min(rt.width() * rt.localScale.x, rt.height() * rt.localScale.y);
}

// A picture of a pawn over the board, placed as the point's own rectangle.
GameObject& pawnPicture(const std::string& name, const Spot& spot, const std::string& sprite,
                        float rotation) {
    const RectTransform* own = spot.gameObject().getComponent<RectTransform>();
    GameObject& o = GameObject::create(name, spot.gameObject().parent());
    auto& rt = o.addComponent<RectTransform>();
    if (own) {
        rt.anchorMin = own->anchorMin;
        rt.anchorMax = own->anchorMax;
        rt.pivot = own->pivot;
        rt.anchoredPosition = own->anchoredPosition;
        rt.sizeDelta = own->sizeDelta;
        rt.localScale = own->localScale;
    }
    rt.localRotation = rotation;
    auto& img = o.addComponent<Image>();
    img.sprite = sprite;
    img.preserveAspect = true;
    img.raycastTarget = false;  // the points under it keep every touch
    return o;
}

// Gone from the next drawing on, freed at the frame's end.
void drop(GameObject* o) {
    if (!o || o->destroyRequested()) return;
    o->setActive(false);
    o->destroy();
}

std::string pointName(int col, int row) {
    return std::to_string(col) + " " + std::to_string(row);
}

}  // namespace

PawnMotion::PawnMotion(const PawnMotion& other) : CloneableComponent(other) {}

GameObject* PawnMotion::glider() const {
    return gliding_ ? glide_.picture.get() : nullptr;
}

std::vector<GameObject*> PawnMotion::fading() const {
    std::vector<GameObject*> out;
    for (const Fade& f : fades_)
        if (GameObject* p = f.picture.get()) out.push_back(p);
    return out;
}

Spot* PawnMotion::spotAt(int col, int row) const {
    for (GameObject* child : gameObject().children())
        if (Spot* s = child->getComponent<Spot>(); s && s->col == col && s->row == row) return s;
    return nullptr;
}

void PawnMotion::onEnable() {
    Board& board = matchBoard(*this);
    subs_.add(board.onPawnTaken.subscribe([this](int c, int r) { startFade(c, r); }));
    subs_.add(board.onPawnMoved.subscribe([this](int fc, int fr, int tc, int tr) {
        takenInMove_ = 0;
        startGlide(fc, fr, tc, tr);
    }));
    subs_.add(board.onCaptureChosen.subscribe([this](int, int) { takenInMove_ = 0; }));
    subs_.add(board.onBoardReset.subscribe([this] { finishAll(); }));
}

void PawnMotion::onDisable() {
    subs_.clear();
    finishAll();
}

void PawnMotion::startGlide(int fromCol, int fromRow, int toCol, int toRow) {
    endGlide();
    Spot* from = spotAt(fromCol, fromRow);
    Spot* to = spotAt(toCol, toRow);
    if (!from || !to || !to->image) return;
    const RectTransform* fromRt = from->gameObject().getComponent<RectTransform>();
    const RectTransform* toRt = to->gameObject().getComponent<RectTransform>();
    if (!fromRt || !toRt) return;
    const std::uint32_t colour = matchBoard(*this).getPawnAt(toCol, toRow) & Board::MASK_PAWN;
    if (colour != Board::PAWN_IS_WHITE && colour != Board::PAWN_IS_BLACK) return;
    const bool white = colour == Board::PAWN_IS_WHITE;

    Glide g;
    g.colour = colour;
    g.to = to;
    g.toScale = toRt->localScale.y;
    g.from = fromRt->position();
    g.fromScale = g.toScale;
    // Released by a person: the pawn sets down from the finger, at the size
    // of the lifted pawn.
    if (GameObject* held = from->pawn.get())
        if (const RectTransform* heldRt = held->getComponent<RectTransform>()) {
            g.from = heldRt->position();
            const float cellDrawn = drawnSize(*toRt) / std::max(toRt->localScale.y, 1e-6f);
            if (cellDrawn > 0) g.fromScale = drawnSize(*heldRt) / cellDrawn;
        }
    GameObject& picture = pawnPicture("Glide " + pointName(toCol, toRow), *to,
                                      white ? to->whiteSprite : to->blackSprite,
                                      white ? to->whiteRotation : to->blackRotation);
    g.picture = &picture;
    // The point keeps its pawn for the touches, unseen until the glide lands.
    g.hiddenAlpha = to->image->color.a;
    to->image->color.a = 0;
    glide_ = g;
    gliding_ = true;
    placeGlide();
}

bool PawnMotion::placeGlide() {
    if (!gliding_) return false;
    Spot* to = glide_.to.get();
    GameObject* picture = glide_.picture.get();
    const bool stillThere =
        to && (matchBoard(*this).getPawnAt(to->col, to->row) & Board::MASK_PAWN) == glide_.colour;
    if (!picture || !stillThere || glide_.elapsed >= kGlideSeconds - kTimeSlack) {
        endGlide();
        return false;
    }
    const RectTransform* toRt = to->gameObject().getComponent<RectTransform>();
    RectTransform* rt = picture->getComponent<RectTransform>();
    if (!toRt || !rt) {
        endGlide();
        return false;
    }
    const float t = engine::applyEase(engine::Ease::OutCubic, glide_.elapsed / kGlideSeconds);
    rt->setPosition(lerp(glide_.from, toRt->position(), t));
    const float s = glide_.fromScale + (glide_.toScale - glide_.fromScale) * t;
    rt->localScale = {s, s};
    return true;
}

void PawnMotion::endGlide() {
    if (!gliding_) return;
    gliding_ = false;
    drop(glide_.picture.get());
    if (Spot* to = glide_.to.get())
        if (Image* img = to->image.get()) img->color.a = glide_.hiddenAlpha;
    glide_ = Glide{};
}

void PawnMotion::startFade(int col, int row) {
    Spot* spot = spotAt(col, row);
    if (!spot) return;
    // What the point showed: the board has already emptied it.
    std::string sprite;
    float rotation = 0.0f;
    const Image* img = spot->image.get();
    const RectTransform* rt = spot->gameObject().getComponent<RectTransform>();
    if (img && img->enabled() && !img->sprite.empty()) {
        sprite = img->sprite;
        rotation = rt ? rt->localRotation : 0.0f;
    } else {
        // Never drawn yet (removed within its first fixed step): the pawn of
        // the side that is not moving.
        const bool white = matchBoard(*this).currentPlayer == Board::PAWN_IS_BLACK;
        sprite = white ? spot->whiteSprite : spot->blackSprite;
        rotation = white ? spot->whiteRotation : spot->blackRotation;
    }
    // One picture per point: a second removal there replaces the first.
    for (Fade& f : fades_)
        if (f.col == col && f.row == row) drop(f.picture.get());
    Fade f;
    f.col = col;
    f.row = row;
    f.delay = kFadeStagger * static_cast<float>(takenInMove_++);
    GameObject& picture = pawnPicture("Fade " + pointName(col, row), *spot, sprite, rotation);
    picture.addComponent<engine::CanvasGroup>().blocksRaycasts = false;
    f.picture = &picture;
    fades_.push_back(f);
}

void PawnMotion::advanceFades(float dt) {
    const Board& board = matchBoard(*this);
    for (Fade& f : fades_) {
        GameObject* p = f.picture.get();
        if (!p || p->destroyRequested()) continue;
        f.elapsed += dt;
        const float t = (f.elapsed - f.delay) / kFadeSeconds;
        // A pawn on the point again (moved there, or a step taken back) is
        // shown by the point itself.
        const bool occupied = (board.getPawnAt(f.col, f.row) & Board::MASK_PAWN) != 0;
        if (f.elapsed - f.delay >= kFadeSeconds - kTimeSlack || occupied) {
            drop(p);
            continue;
        }
        if (auto* group = p->getComponent<engine::CanvasGroup>())
            group->alpha = 1.0f - engine::applyEase(engine::Ease::InOutCubic, std::max(t, 0.0f));
        // The point is empty for the board already; its own picture must not
        // show through the fading one until its next drawing step.
        if (Spot* s = spotAt(f.col, f.row))
            if (Image* img = s->image.get()) img->setEnabled(false);
    }
    fades_.erase(std::remove_if(fades_.begin(), fades_.end(),
                                [](const Fade& f) {
                                    GameObject* p = f.picture.get();
                                    return !p || p->destroyRequested();
                                }),
                 fades_.end());
}

void PawnMotion::lateUpdate() {
    const float dt = static_cast<float>(time().deltaTime());
    if (gliding_) {
        glide_.elapsed += dt;
        placeGlide();
    }
    advanceFades(dt);
}

void PawnMotion::finishAll() {
    endGlide();
    for (Fade& f : fades_) drop(f.picture.get());
    fades_.clear();
    takenInMove_ = 0;
}
