#include "scenes/TakeBackControls.h"

#include <string>

#include "ai/IAPlayer.h"
#include "ai/IAReferee.h"
#include "ai/master/MasterPlayer.h"
#include "board_view/BoardRedraw.h"
#include "board_view/PauseManager.h"
#include "board_view/PlayerControls.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "localization/TextLocalize.h"
#include "rules/MatchLogger.h"
#include "rules/TakeBack.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"
#include "rules/record/GameRecorder.h"
#include "scenes/FitText.h"
#include "scenes/UiKit.h"

using namespace engine;

namespace {

// Off and on again: disabling stops a character's thinking and its tasks,
// enabling makes it listen again; the restored turn is the person's, so it
// does not start.
template <class T>
void restart(const std::vector<T*>& players) {
    for (T* p : players) {
        if (!p->isActiveAndEnabled()) continue;
        p->setEnabled(false);
        p->setEnabled(true);
    }
}

}  // namespace

void TakeBackControls::onEnable() {
    TakeBack* tb = takeBack.get();
    if (!tb) {
        Log::warning("TakeBackControls: no take-back component");
        return;
    }
    tb->haltComputers = [this] { haltComputers(); };
    subs_.add(tb->onTakenBack.subscribe([this](TakeBackKind) { takenBack(); }));
    for (int i = 0; i < 2; ++i)
        if (Button* b = button[i].get())
            subs_.add(b->onClick.subscribe([this, player = i + 1] {
                TakeBack* t = takeBack.get();
                if (!t || PauseManager::isPaused || !t->allowedFor(player)) return;
                // The recorder is wired by whoever builds it, maybe after us:
                // take the scene's when there is one.
                if (!t->recorder)
                    if (GameRecorder* r = scenes().findComponent<GameRecorder>()) t->recorder = r;
                t->takeBack();
            }));
    refresh();
}

void TakeBackControls::onDisable() {
    subs_.clear();
    if (TakeBack* tb = takeBack.get()) tb->haltComputers = nullptr;
}

// After the tasks of the frame, where the computer ends its turns.
void TakeBackControls::lateUpdate() {
    refresh();
}

void TakeBackControls::refresh() {
    const TakeBack* tb = takeBack.get();
    const bool online = TakeBack::onlineGame();
    for (int i = 0; i < 2; ++i) {
        Button* b = button[i].get();
        if (!b) continue;
        // Online, and on a side nobody here plays, there is nothing to offer.
        const bool shown = !online && FilterPlayer::activeFor(i + 1);
        if (b->gameObject().activeSelf() != shown) b->gameObject().setActive(shown);
        // The pause holds the game as it stands, the board included.
        const bool allowed = tb && !PauseManager::isPaused && tb->allowedFor(i + 1);
        if (b->interactable == allowed) continue;
        b->interactable = allowed;
        // The controls tinted themselves in this frame's update, before the
        // step that changed the answer: the frame drawn next must not show
        // the old state.
        b->refreshTint();
        if (auto* dim = b->gameObject().getComponent<uikit::LabelDimmer>()) dim->refresh();
    }
}

void TakeBackControls::haltComputers() {
    restart(scenes().findComponents<IAPlayer>());
    restart(scenes().findComponents<MasterPlayer>());
}

void TakeBackControls::takenBack() {
    const Board& board = matchBoard(*this);
    // The referee counted the pawns after the step that was taken back; its
    // pending check must see the board as it is again.
    for (IAReferee* r : scenes().findComponents<IAReferee>()) {
        r->whiteNumber = board.countPawn(Board::PAWN_IS_WHITE);
        r->blackNumber = board.countPawn(Board::PAWN_IS_BLACK);
    }
    if (GameObject* root = boardRoot.get()) {
        std::vector<TrailStep> steps;
        if (const TakeBack* tb = takeBack.get())
            for (const TakeBack::MovedStep& s : tb->movedSteps())
                steps.push_back({s.col, s.row, s.angle, s.count});
        redrawBoardView(*root, steps);
    }
    // The game in progress needs nothing here: the recording rewrites the
    // save when the record loses turns.
    refresh();
}

TakeBackControls& addTakeBackControls(GameObject& rules, GameObject& boardRoot,
                                      const std::array<Button*, 2>& like) {
    auto& tb = rules.addComponent<TakeBack>();
    if (auto* logger = rules.getComponent<MatchLogger>()) tb.logger = logger;
    auto& ctl = rules.addComponent<TakeBackControls>();
    ctl.takeBack = &tb;
    ctl.boardRoot = &boardRoot;
    // Under the pause control of the same side, across the strip; a touch
    // target as tall as the others.
    constexpr float kHeight = 96.0f, kGap = 16.0f;
    for (int i = 0; i < 2; ++i) {
        Button* model = like[i];
        if (!model) continue;
        GameObject* side = model->gameObject().parent();
        auto* modelRt = model->gameObject().getComponent<RectTransform>();
        if (!side || !modelRt) continue;
        const auto* sideRt = side->getComponent<RectTransform>();
        const float h = modelRt->sizeDelta.y;
        // As wide as the strip allows: the captions are longer than "Pause".
        const float w = sideRt ? sideRt->sizeDelta.x - 2 * kGap : modelRt->sizeDelta.x;
        // Controls of the kit are placed by their top-left corner (y down).
        const float x = sideRt ? kGap : modelRt->anchoredPosition.x;
        const float y = -modelRt->anchoredPosition.y + h + kGap;
        Button& b = uikit::button("Take back", *side, x, y, w, TakeBackControls::kTextKey, false);
        b.gameObject().getComponent<RectTransform>()->sizeDelta.y = kHeight;
        if (auto* img = b.gameObject().getComponent<Image>())
            if (auto* modelImg = model->gameObject().getComponent<Image>())
                img->color = modelImg->color;
        Text* modelText = model->gameObject().getComponentInChildren<Text>(true);
        for (Text* t : b.gameObject().getComponentsInChildren<Text>(true)) {
            if (modelText) t->color = modelText->color;
            t->gameObject().addComponent<TextLocalize>();
            // One line in every language; a longer caption takes a smaller font.
            t->wrap = false;
            auto& fit = t->gameObject().addComponent<FitText>();
            fit.largest = t->fontSize;
            fit.smallest = 32.0f;
        }
        ctl.button[i] = &b;
    }
    return ctl;
}
