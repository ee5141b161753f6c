/*
 * Offers the player to move a suggested turn, worked out on a background thread and drawn on the
 * board as a ring and arrows. A click leads to request(), which copies the position and starts the
 * search; the worker leaves its result in queue_, and update() takes it out on the game's side and
 * draws it, so the worker touches neither board nor scene. Board events lead to forget(), which
 * ends the search and removes the picture. thinking_ and shown_ tell whether a hint is under way
 * or on show, and either one blocks a new request. addHintControl() builds the objects and wires
 * them before the component wakes.
 */
#include "scenes/HintControl.h"

#include <string>

#include "ai/master/MasterCheck.h"
#include "board_view/BoardLayout.h"
#include "board_view/FxGlobalManager.h"
#include "board_view/PauseManager.h"
#include "board_view/Spot.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "localization/TextLocalize.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"
#include "scenes/Contrast.h"
#include "scenes/GameScene.h"
#include "scenes/UiKit.h"

using engine::GameObject;

HintControl::HintControl() : search_(std::make_unique<MasterSearch>(16)) {}

HintControl::~HintControl() {
    // The worker holds raw pointers to search_ and queue_, so it must have ended before the
    // members go.
    stop();
}

void HintControl::onEnable() {
    Board& board = matchBoard(*this);
    subs_.add(board.onPawnMoved.subscribe([this](int, int, int, int) { forget(); }));
    subs_.add(board.onCaptureChosen.subscribe([this](int, int) { forget(); }));
    subs_.add(board.onPlayerSwitched.subscribe([this](int) { forget(); }));
    subs_.add(board.onGameOver.subscribe([this](int) {
        gameOver_ = true;
        forget();
    }));
    subs_.add(board.onBoardReset.subscribe([this] {
        gameOver_ = false;
        forget();
    }));
    // Both buttons lead to the same request(), which goes by the board's current player and not by
    // the button clicked.
    for (int i = 0; i < 2; ++i)
        if (engine::Button* b = buttons[i].get())
            subs_.add(b->onClick.subscribe([this] { request(); }));
}

void HintControl::start() {
    // Online, the remote side's moves come from the peer: no hints there.
    const Match* match = findMatch();
    online_ = match && match->online();
}

void HintControl::onDisable() {
    subs_.clear();
    forget();
}

// Player is 1 or 2, and any other number gets false. A nonHumanPlayer of 3 rules out both sides.
bool HintControl::offered(int player) const {
    if (online_ || gameOver_ || PauseManager::isPaused) return false;
    const Board& b = matchBoard(*this);
    return (player == 1 || player == 2) && b.currentPlayer == player &&
           b.nonHumanPlayer != player && b.nonHumanPlayer != 3;
}

void HintControl::request() {
    const Board& b = matchBoard(*this);
    // Checked here as well as in update(), since a button's state is from the last update and the
    // board may have changed since.
    if (thinking_ || !shown_.empty() || !offered(b.currentPlayer)) return;
    if (b.moveCount != 0 || b.isWaitingCapture) return;  // a turn under way
    stop();
    // Taken by value before the thread starts, so the search never reads the live board.
    const MasterPosition position = masterPositionOf(b);
    MasterLimits limits;
    limits.nodes = nodes;
    limits.time = timeCap;
    // Set while no worker is running, as the search object belongs to the worker from its start
    // until it is joined.
    search_->endgames = MasterEndgames::shared();
    const uint64_t tag = epoch_;
    MasterSearch* search = search_.get();
    MasterResultQueue* queue = &queue_;
    thinking_ = true;
    engine::Log::info("hint: thinking for " +
                      std::string(b.currentPlayer == 1 ? "white" : "black"));
    worker_ = std::jthread([search, queue, position, limits, tag](std::stop_token token) {
        lowerThinkingPriority();
        queue->push({tag, search->search(position, limits, token)});
    });
}

// True at once when nothing is being thought about, otherwise whether a result came within the
// limit. The result stays queued: drawing it is left to update().
bool HintControl::waitForAnswer(std::chrono::milliseconds limit) {
    return !thinking_ || queue_.waitFor(limit);
}

void HintControl::update() {
    while (auto item = queue_.tryPop()) {
        // The push is the worker's last act, so this join is short. It must come before thinking_
        // is cleared, which lets a new request use search_ again.
        if (worker_.joinable()) worker_.join();
        thinking_ = false;
        // The tag is the epoch at the time of the request. It stands as a second guard beside
        // forget(), which raises the epoch and also empties the queue.
        if (item->turn != epoch_ || gameOver_) continue;  // a thought for a position gone by
        if (item->result.steps.empty()) {
            engine::Log::info("hint: no move to suggest");
            continue;
        }
        draw(item->result.steps);
    }
    const Board& b = matchBoard(*this);
    for (int i = 0; i < 2; ++i) {
        engine::Button* button = buttons[i].get();
        if (!button) continue;
        const bool show = offered(i + 1);
        if (button->gameObject().activeSelf() != show) button->gameObject().setActive(show);
        // A shown button can still be dead: while thinking, while a hint is on the board, and in
        // the middle of a turn.
        button->interactable =
            show && !thinking_ && shown_.empty() && b.moveCount == 0 && !b.isWaitingCapture;
    }
}

void HintControl::forget() {
    ++epoch_;
    stop();
    clearTrail();
}

// Blocks until the search has returned. The queue is emptied after the join, because a worker may
// still push its result between the stop request and its end. Does no harm when nothing is
// running.
void HintControl::stop() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
    queue_.clear();
    thinking_ = false;
}

// Steps must lie on the board, col 0 to 8 and row 0 to 4, as they index points directly. Without a
// layer nothing is drawn and shown_ stays empty, so the hint can be asked for again.
void HintControl::draw(const std::vector<MasterStep>& steps) {
    clearTrail();
    GameObject* layer = trails.get();
    if (!layer) return;
    std::string line = "hint:";
    int phase = 0;
    for (const MasterStep& s : steps) {
        line += " (" + std::to_string(s.col) + ";" + std::to_string(s.row) + ";" +
                std::to_string(s.direction) + ")";
        if (s.direction == 0) {
            // The line to take: the pawn to touch, ringed on its point.
            if (GameObject* model = ring.get()) {
                GameObject& r = GameObject::instantiate(*model, layer);
                r.setName("Ring " + std::to_string(s.col) + " " + std::to_string(s.row));
                if (auto* rt = r.getComponent<engine::RectTransform>())
                    BoardLayout::placePoint(*rt, s.col, s.row);
                r.setActive(true);
            }
            continue;
        }
        FxGlobalManager* fx = points[s.row][s.col].get();
        const auto* rt = fx ? fx->gameObject().getComponent<engine::RectTransform>() : nullptr;
        if (!rt) continue;
        // The point's own trail drawing, with the hint's arrow into the
        // hint's layer: the size and turn of the trail the step would leave.
        const engine::Ref<GameObject> ownLayer = fx->FxContainer;
        const engine::Ref<GameObject> ownPicture = fx->go1;
        // The point's drawing component is borrowed: its container and picture are swapped for
        // this one call and put back, or the trails of real moves would land in the hint's layer.
        // The phase counts drawn arrows, so for a ring step followed by two moves the arrows get 1
        // and 2.
        fx->FxContainer = layer;
        if (arrow) fx->go1 = arrow;
        fx->DrawLigne(rt->position(), static_cast<int>(Board::computeAngle(s.direction)), ++phase);
        fx->FxContainer = ownLayer;
        fx->go1 = ownPicture;
    }
    const engine::Color edge = rim();
    for (GameObject* picture : layer->children()) {
        // Pictures of an earlier hint can still be among the children, marked for destruction by
        // clearTrail().
        if (picture->destroyRequested()) continue;
        if (auto* img = picture->getComponent<engine::Image>()) img->color = edge;
        if (GameObject* core = picture->findChild("Core"))
            if (auto* img = core->getComponent<engine::Image>()) img->color = tint;
    }
    shown_ = steps;
    engine::Log::info(line);
    // Called last, so that listeners find the pictures coloured and shown_ filled.
    onHintShown(shown_);
}

// The dark or the light edge, whichever contrasts more with the tint; dark on a tie.
engine::Color HintControl::rim() const {
    constexpr engine::Color dark{20, 14, 8, 255}, light{255, 248, 230, 255};
    return contrast::ratio(tint, dark) >= contrast::ratio(tint, light) ? dark : light;
}

const GameObject* HintControl::ringAt(int col, int row) const {
    const GameObject* layer = trails.get();
    if (!layer) return nullptr;
    // Must be spelled exactly as draw() names the rings.
    const std::string name = "Ring " + std::to_string(col) + " " + std::to_string(row);
    for (const GameObject* c : layer->children())
        if (!c->destroyRequested() && c->activeSelf() && c->name() == name) return c;
    return nullptr;
}

// Goes through a copy of the child list, so that destroying a picture cannot disturb the loop.
void HintControl::clearTrail() {
    shown_.clear();
    if (GameObject* layer = trails.get())
        for (GameObject* c : std::vector(layer->children()))
            if (!c->destroyRequested()) c->destroy();
}

// The scene's board, spots, names and pause buttons must be set before this call. A spot that is
// missing gets no arrow, and a side without its name plate or pause button gets no hint button;
// update() and draw() skip those gaps.
HintControl& addHintControl(GameObject& canvas, GameSceneController& scene) {
    // On the board just over its real trails, under the pawns.
    GameObject* board = scene.board ? &scene.board->gameObject() : &canvas;
    GameObject& layer = GameObject::create("Hint trails", board);
    layer.addComponent<engine::RectTransform>().stretch();
    if (GameObject* real = board->findChild("Trails"))
        for (std::size_t i = 0; i < board->children().size(); ++i)
            if (board->children()[i] == real) layer.setSiblingIndex(static_cast<int>(i) + 1);
    // Made inactive, and woken once its references are set.
    GameObject& holder = GameObject::create("Hint", &canvas);
    holder.setActive(false);
    auto& hint = holder.addComponent<HintControl>();
    hint.trails = &layer;
    auto picture = [&](const char* name, const std::string& sprite) -> GameObject& {
        GameObject& o = GameObject::create(name, &holder);
        o.addComponent<engine::RectTransform>();
        auto& rim = o.addComponent<engine::Image>();
        rim.sprite = sprite + "_rim";
        // Neither image takes touches, so the pictures do not block the points beneath them.
        rim.raycastTarget = false;
        GameObject& core = GameObject::create("Core", &o);
        core.addComponent<engine::RectTransform>().stretch();
        auto& img = core.addComponent<engine::Image>();
        img.sprite = sprite;
        img.raycastTarget = false;
        o.setActive(false);
        return o;
    };
    hint.arrow = &picture("Hint arrow", "hint_arrow");
    hint.ring = &picture("Hint ring", "hint_ring");
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 9; ++c)
            if (Spot* s = scene.spots[r][c].get())
                hint.points[r][c] = s->gameObject().getComponent<FxGlobalManager>();
    // Beside the player's name, on the player's right, where only a
    // computer's thinking sign would stand (and a person's side has none);
    // turned with that side, styled as its pause button.
    constexpr float kW = 360, kH = 96, kGap = 16;  // a full touch target
    for (int i = 0; i < 2; ++i) {
        const engine::Text* name = scene.name[i].get();
        GameObject* plate = name ? name->gameObject().parent() : nullptr;
        GameObject* area = plate ? plate->parent() : nullptr;
        const engine::Button* pause = scene.pauseButton[i].get();
        if (!area || !pause) continue;
        const auto* plateRt = plate->getComponent<engine::RectTransform>();
        const float side = i == 0 ? 1.0f : -1.0f;  // black's right is the screen's left
        // The button's centre, half of each width and the gap away from the plate's centre. With a
        // plate 400 wide at x 0 that is 200 + 16 + 180 = 396 for white and -396 for black.
        const float cx =
            plateRt->anchoredPosition.x + side * (plateRt->sizeDelta.x / 2 + kGap + kW / 2);
        const float cy = -plateRt->anchoredPosition.y;
        engine::Button& b = uikit::button(i == 0 ? "White hint" : "Black hint", *area, cx - kW / 2,
                                          cy - kH / 2, kW, HintControl::kCaption, false);
        // Turned about its centre, as the name plate is: about the kit's
        // top-left pivot, black's would swing out of the view.
        auto* rt = b.gameObject().getComponent<engine::RectTransform>();
        rt->pivot = {0.5f, 0.5f};
        // The kit was given a top-left corner with y counted downwards; with the pivot now in the
        // middle, the position is the centre itself, at the plate's own height.
        rt->anchoredPosition = {cx, -cy};
        rt->sizeDelta = {kW, kH};
        rt->localRotation = i == 0 ? 0.0f : 180.0f;
        if (auto* img = b.gameObject().getComponent<engine::Image>())
            if (const auto* pauseImg = pause->gameObject().getComponent<engine::Image>())
                img->color = pauseImg->color;
        const engine::Text* pauseText =
            pause->gameObject().getComponentInChildren<engine::Text>(true);
        for (engine::Text* t : b.gameObject().getComponentsInChildren<engine::Text>(true)) {
            if (pauseText) t->color = pauseText->color;
            t->gameObject().addComponent<TextLocalize>();
        }
        // Hidden until update() finds that this side may have a hint.
        b.gameObject().setActive(false);
        hint.buttons[i] = &b;
    }
    // Only now, since onEnable() subscribes to the buttons it finds set; one added later would not
    // be heard.
    holder.setActive(true);
    return hint;
}
