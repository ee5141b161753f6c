#include "scenes/GameScene.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <utility>

#include "ai/AICharacters.h"
#include "ai/AIManager.h"
#include "ai/IAReferee.h"
#include "ai/master/MasterPlayer.h"
#include "audio/MusicManager.h"
#include "board_view/BoardLayout.h"
#include "board_view/CallEndGame.h"
#include "board_view/CallPause.h"
#include "board_view/ComboFX.h"
#include "board_view/Elastic.h"
#include "board_view/EndGameManager.h"
#include "board_view/FxGlobalManager.h"
#include "board_view/GameSounds.h"
#include "board_view/InGameSoundManager.h"
#include "board_view/Laka.h"
#include "board_view/PauseManager.h"
#include "board_view/PawnMotion.h"
#include "board_view/Pion.h"
#include "board_view/PlayerControls.h"
#include "board_view/Playername.h"
#include "board_view/Spot.h"
#include "board_view/Status.h"
#include "board_view/TapToMove.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "localization/GameInit.h"
#include "localization/TextLocalization.h"
#include "localization/TextLocalize.h"
#include "rules/AutoEndTurn.h"
#include "rules/GameController.h"
#include "rules/MatchLogger.h"
#include "rules/MatchSetter.h"
#include "rules/TakeBack.h"
#include "rules/VelaSetter.h"
#include "rules/match/Match.h"
#include "rules/record/GameRecorder.h"
#include "scenes/BoardLine.h"
#include "scenes/Contrast.h"
#include "scenes/DialogMotion.h"
#include "scenes/FitText.h"
#include "scenes/GameMatch.h"
#include "scenes/GameRecording.h"
#include "scenes/HintControl.h"
#include "scenes/MoveList.h"
#include "scenes/OnlineGameParts.h"
#include "scenes/TakeBackControls.h"
#include "scenes/ThemeDecorations.h"
#include "scenes/UiKit.h"
#include "setup/LoadScene.h"
#include "setup/RegisterVela.h"

using namespace engine;

namespace {

// The board at three quarters of the reference height, in its picture's proportions.
constexpr float kBoardH = 810.0f;
constexpr float kBoardW = kBoardH * BoardLayout::kViewWidth / BoardLayout::kViewHeight;
constexpr float kSideW = (1920.0f - kBoardW) / 2;  // the strip beside the board
constexpr float kSideH = 540.0f;
constexpr float kStripH = (1080.0f - kBoardH) / 2;  // the strip above and below the board
constexpr float kEndTurnSize = 256.0f;
constexpr float kPauseW = 224.0f;
// The halves of the two-player dialogs: between the name plates, so both
// names stay in sight.
constexpr float kHalfH = 400.0f;
constexpr float kHalfTop = 130.0f;
// The last turn's trail shows, but never reads as the turn being played.
constexpr float kLastTurnAlpha = 0.4f;

// The theme's palette, and what the scene paints with it: every face a
// label sits on is opaque and reads at the guidelines' ratio under that
// label's colour, so no theme can ship an unreadable button or dialog.
struct ThemeColours {
    Color accent{240, 160, 48, 255};
    Color text{238, 241, 246, 255};
    Color panel{30, 36, 51, 230};
    Color line{60, 40, 20, 255};
    Color hint{28, 20, 12, 255};  // the hint's arrow and ring, apart from the board

    Color surface;    // dialogs and plates: the panel colour without its transparency
    Color caption;    // on buttons: the lighter of the text and the surface
    Color primary;    // the main buttons: the accent, darkened until the caption reads
    Color secondary;  // the other buttons: the line colour, likewise
    Color highlight;  // the accent as a text colour on the surface

    // Captions are light on every theme: a darkened accent keeps its colour,
    // a lightened one washes out.
    void derive() {
        surface = {panel.r, panel.g, panel.b, 255};
        caption = contrast::luminance(text) > contrast::luminance(surface) ? text : surface;
        primary = contrast::faceFor(accent, caption);
        secondary = contrast::standOut(contrast::faceFor(line, caption), surface, caption);
        highlight = contrast::textOn(accent, surface);
    }
};

std::optional<Color> parseHex(const std::string& s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    auto byte = [&](std::size_t i) -> int {
        int v = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
            if (c >= '0' && c <= '9')
                v = v * 16 + (c - '0');
            else if (c >= 'a' && c <= 'f')
                v = v * 16 + (c - 'a' + 10);
            else
                return -1;
        }
        return v;
    };
    const int r = byte(1), g = byte(3), b = byte(5), a = s.size() == 9 ? byte(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return std::nullopt;
    return Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                 static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
}

// theme.json is four flat "key":"#hex" pairs; a missing or damaged entry keeps the default.
ThemeColours readColours(const std::string& theme) {
    ThemeColours c;
    const auto text = Resources::text("themes/" + theme + "/theme.json");
    if (!text) {
        Log::warning("game scene: no themes/" + theme + "/theme.json, default colours");
        c.derive();
        return c;
    }
    auto field = [&](const char* key, Color& out) {
        const std::string k = std::string("\"") + key + "\"";
        const auto at = text->find(k);
        if (at == std::string::npos) return;
        const auto open = text->find('"', text->find(':', at + k.size()) + 1);
        const auto close = open == std::string::npos ? open : text->find('"', open + 1);
        if (close == std::string::npos) return;
        if (auto col = parseHex(text->substr(open + 1, close - open - 1))) out = *col;
    };
    field("accent", c.accent);
    field("text", c.text);
    field("panel", c.panel);
    field("line", c.line);
    field("hint", c.hint);
    c.derive();
    return c;
}

// The move lists read like the name plates, their control like the pause.
MoveListStyle moveListStyle(const ThemeColours& c) {
    return {c.surface, c.text, c.secondary, c.caption};
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

using uikit::box;

// The reference area, 1920 x 1080, centred on its parent: what is laid out
// in reference units stays together around the board when the screen is
// wider or taller than 16:9.
GameObject& stage(GameObject& parent) {
    GameObject& o = GameObject::create("Stage", &parent);
    o.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {1920, 1080});
    return o;
}

// A label whose design-time text is its key: it shows the key's text in the
// selected language and follows every change of language.
Text& localized(Text& t) {
    t.gameObject().addComponent<TextLocalize>();
    return t;
}

Text& text(const std::string& name, GameObject& parent, float x, float y, float w, float h,
           const std::string& s, Color colour, float size = 36, bool bold = false) {
    return uikit::label(name, parent, x, y, w, h, s, size, colour, bold, TextAnchor::MiddleCenter);
}
// A localized label: `key` names its text.
Text& label(const std::string& name, GameObject& parent, float x, float y, float w, float h,
            const char* key, Color colour, float size = 36, bool bold = false) {
    return localized(text(name, parent, x, y, w, h, key, colour, size, bold));
}

Button& button(const std::string& name, GameObject& parent, float x, float y, float w,
               const char* key, const ThemeColours& c, bool primary = true) {
    Button& b = uikit::button(name, parent, x, y, w, key, primary);
    if (auto* img = b.gameObject().getComponent<Image>())
        img->color = primary ? c.primary : c.secondary;
    for (Text* t : b.gameObject().getComponentsInChildren<Text>(true)) {
        t->color = c.caption;
        localized(*t);
    }
    return b;
}

// Runs its actions each time its object opens and closes (synchronously, in
// setActive), whoever opens or closes it.
class OnOpen : public CloneableComponent<OnOpen> {
public:
    std::function<void()> action, closed;

    OnOpen() = default;
    OnOpen(const OnOpen& o) : CloneableComponent(o), action(o.action), closed(o.closed) {}

protected:
    void onEnable() override {
        if (action) action();
    }
    void onDisable() override {
        if (closed) closed();
    }
};

// A modal layer: a dim veil over the screen that keeps touches off the board.
GameObject& modal(const std::string& name, GameObject& canvas) {
    GameObject& o = GameObject::create(name, &canvas);
    o.addComponent<RectTransform>().stretch();
    auto& veil = o.addComponent<Image>();
    veil.color = {0, 0, 0, 120};
    veil.raycastTarget = true;
    o.setActive(false);
    return o;
}

GameObject& panelAt(const std::string& name, GameObject& parent, float x, float y, float w, float h,
                    const ThemeColours& c, float turn = 0.0f) {
    GameObject& p = box(name, parent, x, y, w, h, turn);
    auto& img = uikit::panel(p, c.surface, 32);
    img.raycastTarget = true;
    return p;
}

// A stored name that is the default name in some language follows the
// selected language; any other name is a person's and stays.
void defaultName(Settings& s, const char* settingKey, const char* textKey) {
    const std::string stored = s.getString(settingKey);
    if (!stored.empty()) {
        const auto all = TextLocalization::GetAll(textKey);
        if (!all || std::find(all->begin(), all->end(), stored) == all->end()) return;
    }
    const std::string name = TextLocalization::Get(textKey);
    if (name != stored) s.setString(settingKey, name);
}

const char* sideName(int player) {
    return player == 1 ? "white" : player == 2 ? "black" : "nobody";
}

}  // namespace

std::string winnerMessage(const std::string& winnerName) {
    std::string message = TextLocalization::Get(GameTexts::wins);
    const auto at = message.find("{0}");
    if (at == std::string::npos) return winnerName + " " + message;
    return message.replace(at, 3, winnerName);
}

// ---------------------------------------------------------------------------

void PauseMenuAdapter::displayPause() {
    GameController* c = controller.get();
    if (!c) {
        Log::warning("PauseMenuAdapter: no game controller");
        return;
    }
    if (RectTransform* rt = menuPanel ? menuPanel->getComponent<RectTransform>() : nullptr)
        rt->localRotation = opener == 2 ? 180.0f : 0.0f;
    PauseManager::isPaused = true;
    c->displayPause();
}

void MusicHandover::onEnable() {
    InGameSoundManager* game = sounds.get();
    if (!game) return;
    for (MusicManager* m : scenes().findComponents<MusicManager>()) {
        AudioSource* source =
            m->source ? m->source.get() : m->gameObject().getComponent<AudioSource>();
        if (!source) continue;
        game->music = source;
        m->pauseMusic();
        return;
    }
}

Vec2 GameSceneController::pointOnScreen(int col, int row) const {
    const RectTransform* rt = board.get();
    return rt ? BoardLayout::pointCentre(*rt, col, row) : Vec2{};
}

void GameSceneController::closeDialogs() {
    for (auto* o : {pauseMenu.get(), drawDialog.get(), surrenderDialog.get()})
        if (o) o->setActive(false);
    for (const Ref<Text>& t : drawDeclined)
        if (Text* p = t.get()) p->gameObject().setActive(false);
    computerAnswersDrawAt_ = drawDeclinedUntil_ = -1;
    drawOfferer_ = 0;
    PauseManager::isPaused = false;
}

void GameSceneController::drawDialogClosed() {
    drawOfferer_ = 0;
    for (const GameObject* o : {pauseMenu.get(), surrenderDialog.get()})
        if (o && o->activeSelf()) return;
    PauseManager::isPaused = false;
}

int GameSceneController::drawOfferer() const {
    if (drawOfferer_ == 1 || drawOfferer_ == 2) return drawOfferer_;
    const int away = matchBoard(*this).nonHumanPlayer;
    return away == 1 || away == 2 ? away : 1;
}

void GameSceneController::arrangeDrawHalves(int offerer) {
    const int away = matchBoard(*this).nonHumanPlayer;
    for (int i = 0; i < 2; ++i) {
        const bool offered = offerer == i + 1;
        // Nobody answers for the computer or the remote player here.
        const bool here = away != i + 1;
        if (GameObject* o = drawAsk[i].get()) o->setActive(!offered);
        if (GameObject* o = drawOffer[i].get()) o->setActive(offered);
        if (GameObject* w = drawWaiting[i].get()) w->setActive(offered);
        if (Text* t = drawDeclined[i].get()) t->gameObject().setActive(false);
        for (const Ref<Button>& b : {acceptDraw[i], refuseDraw[i], withdrawDraw[i]})
            if (Button* p = b.get()) p->interactable = here;
    }
}

void GameSceneController::answerDrawForComputer() {
    const double now = time().unscaledTime();
    const GameObject* dialog = drawDialog.get();
    if (!dialog || !dialog->activeSelf()) {
        computerAnswersDrawAt_ = drawDeclinedUntil_ = -1;
        return;
    }
    if (computerAnswersDrawAt_ >= 0 && now >= computerAnswersDrawAt_) {
        const int computer = matchBoard(*this).nonHumanPlayer;
        const int person = ~computer & 3;
        const Match* match = findMatch();
        const std::string name = match ? match->seat(computer).name() : std::string();
        std::string message = TextLocalization::Get(GameTexts::drawDeclined);
        if (const auto at = message.find("{0}"); at != std::string::npos)
            message.replace(at, 3, name);
        for (int i = 0; i < 2; ++i) {
            for (const Ref<Button>& b : {acceptDraw[i], refuseDraw[i], withdrawDraw[i]})
                if (Button* p = b.get()) p->interactable = false;
            if (GameObject* w = drawWaiting[i].get()) w->setActive(false);
        }
        if (Text* t = drawDeclined[person - 1].get()) {
            t->setText(message);
            t->gameObject().setActive(true);
        }
        Log::info("game scene: " + name + " declines the draw");
        computerAnswersDrawAt_ = -1;
        drawDeclinedUntil_ = now + kDrawDeclinedShown;
    }
    if (drawDeclinedUntil_ >= 0 && now >= drawDeclinedUntil_) {
        if (GameController* c = controller.get()) c->refuseDraw();
        closeDialogs();
    }
}

void GameSceneController::playAgain() {
    Settings& s = Settings::instance();
    // Started directly, the set-up never named the theme.
    if (s.getString("miniName") != theme) s.setString("miniName", theme);
    PauseManager::isPaused = false;
    Log::info("game scene: play again " + theme);
    pending_ = Pending::PlayAgain;
}

const char* GameSceneController::menuScene() const {
    return scenes().hasScene(LoadScene::SCENE_HOME) ? LoadScene::SCENE_HOME : "void";
}

void GameSceneController::toMenu() {
    PauseManager::isPaused = false;
    if (GameRecording* r = recording.get()) r->leave();
    Log::info(std::string("game scene: menu, loading \"") + menuScene() + "\"");
    pending_ = Pending::Menu;
}

void GameSceneController::onEnable() {
    Settings& s = Settings::instance();
    // Started without a set-up: two people under the default names.
    defaultName(s, "nameJWhite", GameTexts::defaultWhite);
    defaultName(s, "nameJBlack", GameTexts::defaultBlack);
    if (!s.hasKey("playerMain")) s.setInt("playerMain", 1);  // white opens
    PauseManager::isPaused = false;
    endShown_ = false;
    computerAnswersDrawAt_ = drawDeclinedUntil_ = -1;

    // One line per accepted move, so a run can be followed (and checked) in the log.
    Board& board = matchBoard(*this);
    subs_.add(board.onPawnMoved.subscribe([&b = board](int fc, int fr, int tc, int tr) {
        Log::info(std::string("game scene: ") + sideName(b.currentPlayer) + " moved " +
                  std::to_string(fc) + "," + std::to_string(fr) + " -> " + std::to_string(tc) +
                  "," + std::to_string(tr) + (b.isWaitingCapture ? ", choice pending" : "") +
                  "; board " + boardLine(b));
    }));
    subs_.add(board.onCaptureChosen.subscribe([&b = board](int c, int r) {
        Log::info("game scene: capture chosen at " + std::to_string(c) + "," + std::to_string(r) +
                  "; board " + boardLine(b));
    }));
    subs_.add(board.onPlayerSwitched.subscribe(
        [](int player) { Log::info(std::string("game scene: turn to ") + sideName(player)); }));

    auto onClick = [this](const Ref<Button>& b, std::function<void()> f) {
        if (Button* p = b.get()) subs_.add(p->onClick.subscribe(std::move(f)));
    };
    for (int i = 0; i < 2; ++i) {
        const int player = i + 1;
        onClick(pauseButton[i], [this, i, player] {
            if (PauseMenuAdapter* a = pauseAdapter.get()) a->opener = player;
            if (Button* b = pauseButton[i].get())
                if (auto* cp = b->gameObject().getComponent<CallPause>()) cp->displayPause();
        });
        onClick(acceptDraw[i], [this, i, player] {
            if (Button* b = acceptDraw[i].get()) b->interactable = false;
            if (GameObject* w = drawWaiting[i].get()) w->setActive(true);
            if (GameController* c = controller.get()) c->acceptDraw(player);
        });
        onClick(refuseDraw[i], [this] {
            if (GameController* c = controller.get()) c->refuseDraw();
            closeDialogs();
        });
        onClick(withdrawDraw[i], [this] {
            if (GameController* c = controller.get()) c->refuseDraw();
            closeDialogs();
        });
        onClick(confirmGiveUp[i], [this, player] {
            if (CallEndGame* ce = surrender.get()) ce->surrendConfirmed(player);
            closeDialogs();
            if (GameRecorder* r = recorder.get()) r->expectEnd(EndReason::GaveUp);
            if (GameController* c = controller.get()) c->endGame(~player & 3);
        });
        onClick(cancelGiveUp[i], [this] { closeDialogs(); });
    }
    onClick(resumeButton, [this] { closeDialogs(); });
    onClick(drawButton, [this] {
        closeDialogs();
        // The player who opened the pause menu offers; the dialog lays
        // itself out for that player as it opens.
        const int offerer = pauseAdapter ? pauseAdapter->opener : 1;
        drawOfferer_ = offerer;
        if (GameController* c = controller.get()) {
            c->drawAccepted1 = c->drawAccepted2 = false;
            c->proposeDraw();
            // Offering is agreeing: only the other player is asked.
            c->acceptDraw(offerer);
        }
        onDrawOffered(offerer);
        PauseManager::isPaused = true;
        // Against a character the offer gets its answer, rather than
        // waiting for a half nobody sits at.
        const int computer = matchBoard(*this).nonHumanPlayer;
        const Match* match = findMatch();
        const bool online = match && match->online();
        drawDeclinedUntil_ = -1;
        computerAnswersDrawAt_ = (computer == 1 || computer == 2) && !online
                                     ? time().unscaledTime() + kComputerDrawAnswer
                                     : -1;
    });
    onClick(giveUpButton, [this] {
        const int who = pauseAdapter ? pauseAdapter->opener : 1;
        if (CallEndGame* ce = surrender.get()) ce->callSurrend(who);
    });
    onClick(menuButton, [this] { toMenu(); });
    onClick(playAgainButton, [this] { playAgain(); });
    onClick(endMenuButton, [this] { toMenu(); });
    onClick(velaButton, [this] {
        if (Text* t = velaName.get())
            if (auto* r = t->gameObject().getComponent<RegisterVela>()) r->Register();
    });
}

void GameSceneController::onDisable() {
    subs_.clear();
}

void GameSceneController::update() {
    // Scene changes wait for the frame: a press handled outside one would
    // free the pressed button while it is still answering.
    const Pending pending = std::exchange(pending_, Pending::None);
    if (computerAnswersDrawAt_ >= 0 || drawDeclinedUntil_ >= 0) answerDrawForComputer();
    if (pending == Pending::PlayAgain) {
        if (GameController* c = controller.get()) c->launcheGame();
        return;
    }
    if (pending == Pending::Menu) {
        // The home menu through the persistent loader once it exists; the
        // empty scene where a build has no menus.
        if (scenes().hasScene(LoadScene::SCENE_HOME))
            LoadScene::instance().callScene(LoadScene::SCENE_HOME);
        else
            scenes().loadScene("void", LoadMode::Single);
        return;
    }
    const Board& b = matchBoard(*this);
    EndGameManager* end = endDialog.get();
    const bool shown = end && end->gameObject().activeInHierarchy();
    for (int i = 0; i < 2; ++i) {
        const bool computer = b.nonHumanPlayer == i + 1;
        // Nobody here plays that side: its end of turn and pause are not
        // offered, rather than shown dimmed and turned away.
        const bool here = FilterPlayer::activeFor(i + 1);
        for (GameObject* o :
             {endTurn[i].get(), pauseButton[i] ? &pauseButton[i]->gameObject() : nullptr})
            if (o && o->activeSelf() != here) o->setActive(here);
        // Nobody thinks over a finished game.
        if (GameObject* t = thinking[i].get())
            t->setActive(computer && b.currentPlayer == i + 1 && !shown);
        // The side that must choose a capture is told so, besides the rings.
        if (GameObject* p = choicePrompt[i].get())
            p->setActive(b.isWaitingCapture && b.currentPlayer == i + 1 && b.isHuman() && !shown);
        // A side nobody sits at (the computer's, the remote player's) shows
        // its name and thinking to the person on the other side.
        const bool black = (i == 1) != computer;
        for (GameObject* o :
             {name[i] ? name[i]->gameObject().parent() : nullptr, thinking[i].get()})
            if (RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr)
                rt->localRotation = black ? 180.0f : 0.0f;
    }

    // The end dialog faces the person when only one plays here: black's end
    // when the computer or the remote player has white.
    if (GameObject* area = end ? end->gameObject().parent() : nullptr)
        if (RectTransform* rt = area->getComponent<RectTransform>())
            rt->localRotation = b.nonHumanPlayer == 1 ? 180.0f : 0.0f;
    if (GameObject* v = endVeil.get()) v->setActive(shown);
    if (shown && !endShown_) {
        closeDialogs();
        // The game is over: the computer stops in the middle of its turn,
        // and its referee no longer times it.
        for (const Ref<GameObject>& o : computer)
            if (GameObject* g = o.get()) g->setActive(false);
        const int w = end->winner;
        const std::string winnerName = w == 1 || w == 2 ? currentFacts().nameOf(w) : "";
        if (Text* t = winText.get()) t->setText(winnerMessage(winnerName));
        if (GameObject* v = velaBox.get()) v->setActive(w == 1 || w == 2);
        if (Text* t = velaName.get()) t->setText(winnerName);
        Log::info("game scene: end dialog, winner " + std::to_string(w));
    }
    endShown_ = shown;
}

// ---------------------------------------------------------------------------

namespace {

struct SideParts {
    GameObject* endTurn;
    Button* pause;
    Text* name;
    GameObject* thinking;
    GameObject* choicePrompt;
};

// A plate of the surface colour holding one label, so the label reads over
// any background picture.
Text& plate(const std::string& name, GameObject& parent, float x, float y, float w, float h,
            const std::string& s, Color colour, const ThemeColours& c, float size, float turn = 0) {
    GameObject& p = box(name, parent, x, y, w, h, turn);
    uikit::panel(p, c.surface, h / 2).raycastTarget = false;
    return text("Text", p, 24, 0, w - 48, h, s, colour, size, true);
}

// The end-of-turn control: the whole square takes the touch; the face
// shows whether this side may use it.
GameObject& endTurnControl(GameObject& side, int player, const ThemeColours& c) {
    GameObject& endTurn =
        box("End turn", side, (kSideW - kEndTurnSize) / 2, 16, kEndTurnSize, kEndTurnSize);
    auto& hit = endTurn.addComponent<Image>();
    hit.color = {0, 0, 0, 0};
    hit.raycastTarget = true;
    GameObject& face = GameObject::create("Face", &endTurn);
    face.addComponent<RectTransform>().stretch();
    auto& faceImg = uikit::panel(face, c.primary, kEndTurnSize / 2);
    faceImg.shaded = true;
    faceImg.raycastTarget = false;
    auto& faceButton = face.addComponent<Button>();
    faceButton.disabledTint = {150, 150, 150, 110};
    Text& cap = localized(uikit::caption(face, GameTexts::endTurn, c.caption, 36));
    auto& dim = face.addComponent<uikit::LabelDimmer>();
    dim.control = &faceButton;
    dim.label = &cap;
    auto& anim = endTurn.addComponent<Animator>();
    // "isThinking" is set while this side is to move: the control stands out.
    anim.addState("waiting", {{}, Vec2{0.85f, 0.85f}, 0.0f, 0.55f}, 0.2f);
    anim.addState("thinking", {{}, Vec2{1.0f, 1.0f}, 0.0f, 1.0f}, 0.2f, Ease::OutBack);
    anim.addBoolTransition("waiting", "thinking", "isThinking", true);
    anim.addBoolTransition("thinking", "waiting", "isThinking", false);
    anim.defaultState = "waiting";
    endTurn.addComponent<FilterPlayer>().owner = player;
    auto& passes = endTurn.addComponent<SwitchPlayer>();
    passes.playerColor = ~player & 3;
    passes.face = &faceButton;  // drawn disabled whenever it would do nothing
    return endTurn;
}

// One player's controls, turned towards them along their edge of the board.
SideParts buildSide(GameObject& area, int player, const ThemeColours& c) {
    const bool black = player == 2;
    const float turn = black ? 180.0f : 0.0f;
    const float x = black ? 1920.0f - kSideW : 0.0f;
    const float y = black ? 0.0f : 1080.0f - kSideH;
    GameObject& side = box(black ? "Black side" : "White side", area, x, y, kSideW, kSideH, turn);

    // The name faces its player from the strip along that player's edge of
    // the board, where a long name has room, and so does the thinking
    // indicator beside it (on the player's right).
    // The player's left holds the move list's control, the right the hint,
    // which a side played elsewhere never offers: its thinking takes that place.
    constexpr float kNameW = 600, kNameH = 96, kThinkW = 360, kThinkH = 72;
    Text& name = plate(black ? "Black name" : "White name", area, 960 - kNameW / 2,
                       black ? (kStripH - kNameH) / 2 : 1080 - (kStripH + kNameH) / 2, kNameW,
                       kNameH, "", c.text, c, 44, turn);
    name.gameObject().addComponent<Playername>().Color = player;
    auto& fit = name.gameObject().addComponent<FitText>();
    fit.largest = 44;

    GameObject& endTurn = endTurnControl(side, player, c);

    Button& pause =
        button("Pause", side, (kSideW - kPauseW) / 2, 292, kPauseW, GameTexts::pause, c, false);
    pause.gameObject().addComponent<FilterPlayer>().owner = player;
    pause.gameObject().addComponent<CallPause>();
    pause.gameObject().addComponent<DisableForNonHuman>().player = player;

    Text& think = localized(plate("Thinking", area,
                                  black ? 960 - kNameW / 2 - 16 - kThinkW : 960 + kNameW / 2 + 16,
                                  black ? (kStripH - kThinkH) / 2 : 1080 - (kStripH + kThinkH) / 2,
                                  kThinkW, kThinkH, GameTexts::thinking, c.highlight, c, 36, turn));
    GameObject& thinking = *think.gameObject().parent();
    thinking.setActive(false);

    // While this side chooses a capture: a prompt between its name and the
    // board, over the board's rim.
    constexpr float kPromptH = 56;
    Text& prompt = localized(
        plate("Choice prompt", area, 960 - kNameW / 2,
              black ? (kStripH + kNameH) / 2 + 6 : 1080 - (kStripH + kNameH) / 2 - 6 - kPromptH,
              kNameW, kPromptH, GameTexts::choosePrompt, c.highlight, c, 32, turn));
    prompt.gameObject().addComponent<FitText>().largest = 32;
    GameObject& choicePrompt = *prompt.gameObject().parent();
    choicePrompt.setActive(false);
    return {&endTurn, &pause, &name, &thinking, &choicePrompt};
}

// A point's marks: dirty, waiting to be captured, selected.
void pointStatus(GameObject& board, int col, int r, const std::string& t) {
    GameObject& o =
        GameObject::create("Status " + std::to_string(col) + " " + std::to_string(r), &board);
    BoardLayout::placePoint(o.addComponent<RectTransform>(), col, r);
    Status& s = o.addComponent<Status>();
    s.col = col;
    s.row = r;
    s.isDirty = t + "_dirty";
    s.markedForDeath = t + "_waiting";
    s.selected = t + "_selected";
}

// What every point's pawn draws into: the board, the trails' containers and
// line, the theme's picture prefix and pawns.
struct PointParts {
    GameObject& board;
    GameObject& trails;
    GameObject& lastTurn;
    GameObject& line;
    const std::string& t;
    const std::vector<std::string>* pawns;
};

// A point's pawn, its rubber band and its trails. The band's beads are made
// as roots and join the board after every point (in beads), so the band
// draws over the pawns.
Spot& pointSpot(const PointParts& p, int col, int r, std::vector<GameObject*>& beads) {
    const std::string& t = p.t;
    GameObject& o =
        GameObject::create("Spot " + std::to_string(col) + " " + std::to_string(r), &p.board);
    BoardLayout::placePoint(o.addComponent<RectTransform>(), col, r);
    Spot& s = o.addComponent<Spot>();
    s.col = col;
    s.row = r;
    s.whiteSprite = p.pawns ? (*p.pawns)[0] : t + "_pawn_white";
    s.blackSprite = p.pawns ? (*p.pawns)[1] : t + "_pawn_black";
    s.errorSprite = t + "_pawn_error";
    Elastic& e = o.addComponent<Elastic>();
    Ref<GameObject>* slots[Elastic::kBeads] = {&e.go0, &e.go1, &e.go2, &e.go3,
                                               &e.go4, &e.go5, &e.go6, &e.go7};
    for (int k = 0; k < Elastic::kBeads; ++k) {
        GameObject& bead = GameObject::create("Bead " + std::to_string(col) + " " +
                                              std::to_string(r) + " " + std::to_string(k));
        auto& brt = bead.addComponent<RectTransform>();
        brt.place({0, 0}, {}, {60, 60});
        auto& bi = bead.addComponent<Image>();
        bi.sprite = t + "_bead";
        bi.raycastTarget = false;
        *slots[k] = &bead;
        beads.push_back(&bead);
    }
    ComboFX& fx = o.addComponent<ComboFX>();
    fx.col = col;
    fx.row = r;
    fx.container = &p.trails;
    fx.lastTurn = &p.lastTurn;
    FxGlobalManager& draw = o.addComponent<FxGlobalManager>();
    draw.FxContainer = &p.trails;
    draw.go1 = &p.line;
    return s;
}

}  // namespace

ThemeBoard buildThemeBoard(GameObject& canvas, const std::string& theme) {
    const std::string t = lower(theme);
    if (Platform* p = Platform::current())
        p->graphics().sprites().addSearchFolder(Resources::root() / "themes" / theme);
    const Pion pions;
    const std::vector<std::string>* pawns = pions.forTheme(theme);
    ThemeBoard out;

    GameObject& bg = GameObject::create("Background", &canvas);
    bg.addComponent<RectTransform>().stretch();
    auto& bgImg = bg.addComponent<Image>();
    bgImg.sprite = t + "_background";
    bgImg.raycastTarget = false;
    out.background = &bgImg;

    // The board and its points, in drawing order (see BoardLayout.h).
    GameObject& board = GameObject::create("Board", &canvas);
    auto& boardRt = board.addComponent<RectTransform>();
    boardRt.place({0.5f, 0.5f}, {0, 0}, {kBoardW, kBoardH});
    auto& boardImg = board.addComponent<Image>();
    boardImg.sprite = t + "_board";
    boardImg.raycastTarget = false;
    out.board = &boardRt;

    GameObject& line = GameObject::create("Trail line", &canvas);
    line.addComponent<RectTransform>();
    auto& lineImg = line.addComponent<Image>();
    lineImg.sprite = t + "_trail";
    lineImg.raycastTarget = false;
    line.setActive(false);

    // Under everything on the board: the taps on its empty points.
    GameObject& taps = GameObject::create("Tap area", &board);
    taps.addComponent<RectTransform>().stretch();
    taps.addComponent<TapToMove>();
    // The last turn's trail, faint, under the trail of the turn being played.
    GameObject& lastTurn = GameObject::create("Last turn", &board);
    lastTurn.addComponent<RectTransform>().stretch();
    auto& faint = lastTurn.addComponent<CanvasGroup>();
    faint.alpha = kLastTurnAlpha;
    faint.blocksRaycasts = false;
    GameObject& trails = GameObject::create("Trails", &board);
    trails.addComponent<RectTransform>().stretch();

    for (int r = 0; r < Board::rowsCount; ++r)
        for (int col = 0; col < Board::colsCount; ++col) pointStatus(board, col, r, t);
    std::vector<GameObject*> beads;
    const PointParts parts{board, trails, lastTurn, line, t, pawns};
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int col = 0; col < Board::colsCount; ++col)
            out.spots[r][col] = &pointSpot(parts, col, r, beads);
    for (GameObject* bead : beads) {
        bead->setParent(&board);
        bead->getComponent<RectTransform>()->setPosition(Elastic::kParked);
    }
    out.trails = &trails;
    out.lastTurn = &lastTurn;
    return out;
}

namespace {

// The scene's root and the component that holds its parts together.
GameSceneController& gameCanvas(const std::string& theme) {
    GameObject& canvas = GameObject::create("Game " + theme);
    canvas.addComponent<RectTransform>().stretch();
    canvas.addComponent<Canvas>();
    // Before the controller: the default names are taken in the stored language.
    canvas.addComponent<GameInit>();
    auto& ctl = canvas.addComponent<GameSceneController>();
    ctl.theme = theme;
    addGameMatch(canvas, theme);  // after the controller, which names the players by default
    return ctl;
}

// The theme's board with its points, the theme's decorations around it.
ThemeBoard gameBoard(GameObject& canvas, const std::string& theme, GameSceneController& ctl) {
    const ThemeBoard themeBoard = buildThemeBoard(canvas, theme);
    addThemeDecorations(canvas, theme);
    ctl.board = themeBoard.board;
    for (int r = 0; r < Board::rowsCount; ++r)
        for (int col = 0; col < Board::colsCount; ++col)
            ctl.spots[r][col] = themeBoard.spots[r][col];
    themeBoard.board->gameObject().addComponent<PawnMotion>();  // moves glide, captured pawns fade
    // A tap beside the board takes back a pawn waiting for its destination.
    themeBoard.background->raycastTarget = true;
    themeBoard.background->gameObject().addComponent<DropSelectionOnTap>();
    return themeBoard;
}

// Each player's controls, on the stage the move lists join later.
GameObject& playersControls(GameObject& canvas, const ThemeColours& c, GameSceneController& ctl) {
    GameObject& sides = stage(canvas);
    for (int player = 1; player <= 2; ++player) {
        const SideParts side = buildSide(sides, player, c);
        ctl.endTurn[player - 1] = side.endTurn;
        ctl.pauseButton[player - 1] = side.pause;
        ctl.name[player - 1] = side.name;
        ctl.thinking[player - 1] = side.thinking;
        ctl.choicePrompt[player - 1] = side.choicePrompt;
    }
    return sides;
}

struct RulesParts {
    GameObject& rules;
    GameController& controller;
    PauseMenuAdapter& adapter;
};

// The rules and the scene's services.
RulesParts gameRules(GameObject& canvas, GameSceneController& ctl) {
    GameObject& rules = GameObject::create("Rules", &canvas);
    auto& logger = rules.addComponent<MatchLogger>();
    rules.addComponent<MatchSetter>().logger = &logger;
    rules.addComponent<VelaSetter>();
    auto& controller = rules.addComponent<GameController>();
    ctl.controller = &controller;
    auto& adapter = rules.addComponent<PauseMenuAdapter>();
    adapter.controller = &controller;
    ctl.pauseAdapter = &adapter;
    rules.addComponent<PauseManager>();
    rules.addComponent<Laka>();
    rules.addComponent<AutoEndTurn>();
    rules.addComponent<AudioSource>();
    auto& sounds = rules.addComponent<InGameSoundManager>();
    GameSounds::get().applyTo(sounds);
    rules.addComponent<MusicHandover>().sounds = &sounds;
    return {rules, controller, adapter};
}

struct Computers {
    IAReferee& referee;
    MasterPlayer& master;
};

// The computer characters, the master and the referee of their games.
Computers computerPlayers(GameObject& canvas, GameSceneController& ctl) {
    GameObject& ai = GameObject::create("AIManager", &canvas);
    AICharacters::addTo(ai);
    ai.addComponent<AIManager>();
    // Under the five's manager, so the end of the game stops it with them.
    GameObject& master = GameObject::create("MasterManager", &ai);
    MasterPlayer& masterPlayer =
        *MasterCharacter::add(master, MasterStrength::Medium).getComponent<MasterPlayer>();
    master.addComponent<MasterManager>();
    GameObject& referee = GameObject::create("Referee", &canvas);
    auto& iaReferee = referee.addComponent<IAReferee>();
    ctl.computer = {&ai, &referee};
    return {iaReferee, masterPlayer};
}

// The record of the game, and each player's list of its moves. After the
// game's start (Laka), so that a resumed game replays over it; the
// recording before the recorder, so that it speaks first at a game over.
GameRecorder& gameRecord(const RulesParts& r, const Computers& computers, GameObject& sides,
                         const std::string& theme, const ThemeColours& c,
                         GameSceneController& ctl) {
    auto& recording = r.rules.addComponent<GameRecording>();
    recording.theme = theme;
    recording.controller = &r.controller;
    recording.referee = &computers.referee;
    recording.master = &computers.master;
    auto& recorder = r.rules.addComponent<GameRecorder>();
    recording.recorder = &recorder;
    ctl.recorder = &recorder;
    ctl.recording = &recording;
    for (int player = 1; player <= 2; ++player)
        ctl.moveList[player - 1] = &addMoveList(sides, player, recorder, moveListStyle(c));
    return recorder;
}

// A dialog and the part of it that moves as it opens and closes.
struct Dialog {
    GameObject& layer;
    GameObject& moving;
};

// Pause menu, turned towards the player who opened it.
Dialog pauseMenu(GameObject& canvas, const RulesParts& r, const ThemeColours& c,
                 GameSceneController& ctl) {
    GameObject& pause = modal("Pause menu", canvas);
    GameObject& pp = panelAt("Panel", stage(pause), 960 - 320, 540 - 330, 640, 660, c);
    r.adapter.menuPanel = &pp;
    label("Title", pp, 40, 24, 560, 80, GameTexts::pauseTitle, c.text, 56, true);
    ctl.resumeButton = &button("Resume", pp, 60, 120, 520, GameTexts::resume, c);
    ctl.drawButton = &button("Draw", pp, 60, 252, 520, GameTexts::proposeDraw, c, false);
    ctl.giveUpButton = &button("Give up", pp, 60, 384, 520, GameTexts::giveUp, c, false);
    ctl.menuButton = &button("Menu", pp, 60, 516, 520, GameTexts::menu, c, false);
    ctl.pauseMenu = &pause;
    r.controller.pauseDialog = &pause;
    return {pause, pp};
}

// One player's half of the draw dialog: the question to the one asked, the
// offer to the one who asked, and the wait for the answer.
void drawHalf(GameObject& drawHalves, int player, const ThemeColours& c, GameSceneController& ctl) {
    const bool black = player == 2;
    GameObject& half =
        panelAt(black ? "Black half" : "White half", drawHalves, 960 - 450,
                black ? kHalfTop : 1080 - kHalfTop - kHalfH, 900, kHalfH, c, black ? 180.0f : 0.0f);
    GameObject& ask = box("Ask", half, 0, 0, 900, kHalfH);
    label("Question", ask, 40, 24, 820, 112, GameTexts::drawQuestion, c.text, 40, true);
    ctl.acceptDraw[player - 1] = &button("Accept", ask, 60, 160, 370, GameTexts::accept, c);
    ctl.refuseDraw[player - 1] = &button("Refuse", ask, 470, 160, 370, GameTexts::refuse, c, false);
    ctl.drawAsk[player - 1] = &ask;
    GameObject& offer = box("Offer", half, 0, 0, 900, kHalfH);
    label("Offered", offer, 40, 24, 820, 112, GameTexts::drawOffered, c.text, 40, true);
    ctl.withdrawDraw[player - 1] =
        &button("Withdraw", offer, 265, 160, 370, GameTexts::drawWithdraw, c, false);
    offer.setActive(false);
    ctl.drawOffer[player - 1] = &offer;
    Text& waiting =
        label("Waiting", half, 40, 292, 820, 80, GameTexts::drawWaiting, c.highlight, 36);
    waiting.gameObject().setActive(false);
    ctl.drawWaiting[player - 1] = &waiting.gameObject();
    // A computer's answer, composed with its name when it comes.
    Text& declined = text("Declined", half, 40, 292, 820, 80, "", c.highlight, 36);
    auto& declinedFit = declined.gameObject().addComponent<FitText>();
    declinedFit.largest = 36;
    declined.gameObject().setActive(false);
    ctl.drawDeclined[player - 1] = &declined;
}

// The draw dialog: one half per player, each turned towards its player.
Dialog drawDialog(GameObject& canvas, const RulesParts& r, const ThemeColours& c,
                  GameSceneController& ctl) {
    GameObject& drawD = modal("Draw dialog", canvas);
    GameObject& drawHalves = stage(drawD);
    for (int player = 1; player <= 2; ++player) drawHalf(drawHalves, player, c, ctl);
    ctl.drawDialog = &drawD;
    r.controller.drawDialog = &drawD;
    // Before the dialog motion, which starts its opening from the layout.
    auto& drawHooks = drawD.addComponent<OnOpen>();
    drawHooks.action = [ctl = Ref<GameSceneController>(&ctl)] {
        if (GameSceneController* s = ctl.get()) s->arrangeDrawHalves(s->drawOfferer());
    };
    // Closed by the peer's answer as well as by a button here.
    drawHooks.closed = [ctl = Ref<GameSceneController>(&ctl)] {
        if (GameSceneController* s = ctl.get()) s->drawDialogClosed();
    };
    return {drawD, drawHalves};
}

// The give-up dialog: the player giving up confirms on their half, the
// other half tells the opponent.
Dialog giveUpDialog(GameObject& canvas, const RulesParts& r, GameObject& pause,
                    const ThemeColours& c, GameSceneController& ctl) {
    GameObject& giveUp = modal("Give-up dialog", canvas);
    auto& surrender = r.rules.addComponent<CallEndGame>();
    surrender.pauseMenu = &pause;
    surrender.surrendDialog = &giveUp;
    GameObject& giveUpHalves = stage(giveUp);
    for (int player = 1; player <= 2; ++player) {
        const bool black = player == 2;
        GameObject& half =
            box(black ? "Black half" : "White half", giveUpHalves, 960 - 450,
                black ? kHalfTop : 1080 - kHalfTop - kHalfH, 900, kHalfH, black ? 180.0f : 0.0f);
        GameObject& confirm = panelAt("Confirm", half, 0, 0, 900, kHalfH, c);
        label("Question", confirm, 40, 24, 820, 112, GameTexts::giveUpQuestion, c.text, 40, true);
        ctl.confirmGiveUp[player - 1] =
            &button("Confirm", confirm, 60, 160, 370, GameTexts::giveUpConfirm, c);
        ctl.cancelGiveUp[player - 1] =
            &button("Cancel", confirm, 470, 160, 370, GameTexts::cancel, c, false);
        GameObject& notice = panelAt("Notice", half, 0, 0, 900, kHalfH, c);
        label("Text", notice, 40, 120, 820, 160, GameTexts::giveUpWait, c.text, 40, true);
        (black ? surrender.surrendConfirm2 : surrender.surrendConfirm1) = &confirm;
        (black ? surrender.surrendMessage2 : surrender.surrendMessage1) = &notice;
    }
    ctl.surrender = &surrender;
    ctl.surrenderDialog = &giveUp;
    return {giveUp, giveUpHalves};
}

// The vela offer. RegisterVela reads the name from the label of its own
// object and closes the object two levels up: the offer's box.
// Under the question, what being vela means, for whoever has forgotten.
void velaOffer(GameObject& endD, const ThemeColours& c, GameSceneController& ctl) {
    GameObject& velaBox = box("Vela", endD, 40, 340, 840, 296);
    label("Offer", velaBox, 0, 0, 840, 64, GameTexts::velaOffer, c.text, 36);
    label("Meaning", velaBox, 0, 64, 840, 88, GameTexts::velaMeaning, c.text, 32);
    GameObject& velaCtl = box("Register", velaBox, 120, 164, 600, 128);
    auto& velaImg = uikit::panel(velaCtl, c.primary, 28);
    velaImg.shaded = true;
    GameObject& velaLabel = GameObject::create("Name", &velaCtl);
    auto& velaRt = velaLabel.addComponent<RectTransform>();
    velaRt.stretch();
    velaRt.sizeDelta = {-48, 0};
    auto& velaText = velaLabel.addComponent<Text>();
    velaText.fontSize = 40;
    velaText.bold = true;
    velaText.color = c.caption;
    velaText.alignment = TextAnchor::MiddleCenter;
    velaLabel.addComponent<FitText>().largest = 40;
    velaLabel.addComponent<RegisterVela>();
    auto& velaBtn = velaCtl.addComponent<Button>();
    ctl.velaBox = &velaBox;
    ctl.velaName = &velaText;
    ctl.velaButton = &velaBtn;
}

// The end-of-game dialog, over a veil that keeps the finished game from
// being played on: the result, play again or the menu, the vela offer.
GameObject& endDialog(GameObject& canvas, const RulesParts& r, const ThemeColours& c,
                      GameSceneController& ctl) {
    GameObject& endLayer = GameObject::create("End layer", &canvas);
    endLayer.addComponent<RectTransform>().stretch();
    ctl.endVeil = &modal("Veil", endLayer);
    GameObject& endD = box("End dialog", stage(endLayer), 960 - 460, 540 - 330, 920, 660);
    uikit::panel(endD, c.surface, 32).raycastTarget = true;
    auto& end = endD.addComponent<EndGameManager>();
    // The winner's message holds a name of any length: it may take two lines
    // and a smaller font.
    Text& win = text("Win", endD, 40, 24, 840, 150, "", c.text, 64, true);
    auto& winFit = win.gameObject().addComponent<FitText>();
    winFit.largest = 64;
    winFit.smallest = 40;
    end.winMessage = &win.gameObject();
    end.loseMessage =
        &label("Lose", endD, 40, 24, 840, 150, GameTexts::youLose, c.text, 64, true).gameObject();
    end.drawMessage =
        &label("Draw", endD, 40, 24, 840, 150, GameTexts::draw, c.text, 64, true).gameObject();
    ctl.winText = &win;
    ctl.playAgainButton = &button("Play again", endD, 60, 196, 380, GameTexts::playAgain, c);
    ctl.endMenuButton = &button("Menu", endD, 480, 196, 380, GameTexts::endMenu, c, false);
    velaOffer(endD, c, ctl);
    ctl.endDialog = &end;
    r.controller.endGameDialog = &end;
    endD.setActive(false);
    return endD;
}

// The take-back, the online game's parts and the hint, over what the scene
// already holds.
void gameServices(GameObject& canvas, const RulesParts& r, const ThemeBoard& themeBoard,
                  GameRecorder& recorder, GameObject& drawD, const ThemeColours& c,
                  GameSceneController& ctl) {
    TakeBackControls& takeBack =
        addTakeBackControls(r.rules, themeBoard.board->gameObject(),
                            {ctl.pauseButton[0].get(), ctl.pauseButton[1].get()});
    // Whatever takes a step back, the record loses it too.
    if (TakeBack* tb = takeBack.takeBack.get()) tb->recorder = &recorder;
    addOnlineGameParts(canvas, r.rules, drawD, ctl);
    addHintControl(canvas, ctl).tint = c.hint;
}

}  // namespace

void buildGameScene(SceneBuild& scene, const std::string& theme) {
    (void)scene;
    const ThemeColours c = readColours(theme);
    GameSceneController& ctl = gameCanvas(theme);
    GameObject& canvas = ctl.gameObject();

    // Drawn in this order: the board, each side's controls, the dialogs over them.
    const ThemeBoard themeBoard = gameBoard(canvas, theme, ctl);
    GameObject& sides = playersControls(canvas, c, ctl);
    const RulesParts rules = gameRules(canvas, ctl);
    const Computers computers = computerPlayers(canvas, ctl);
    GameRecorder& recorder = gameRecord(rules, computers, sides, theme, c, ctl);

    const Dialog pause = pauseMenu(canvas, rules, c, ctl);
    const Dialog draw = drawDialog(canvas, rules, c, ctl);
    const Dialog giveUp = giveUpDialog(canvas, rules, pause.layer, c, ctl);
    GameObject& end = endDialog(canvas, rules, c, ctl);
    auto& dialogMotion = canvas.addComponent<DialogMotion>();
    dialogMotion.watch(pause.layer, &pause.moving);
    dialogMotion.watch(draw.layer, &draw.moving);
    dialogMotion.watch(giveUp.layer, &giveUp.moving);
    dialogMotion.watch(*ctl.endVeil);
    dialogMotion.watch(end);

    gameServices(canvas, rules, themeBoard, recorder, draw.layer, c, ctl);
}

void buildVoidScene(SceneBuild& scene) {
    (void)scene;
    Log::info("scene \"void\" loaded");
}

void registerGameScenes(SceneManager& scenes) {
    for (std::string_view theme : kGameThemes) {
        const std::string name(theme);
        scenes.registerScene(name, [name](SceneBuild& b) { buildGameScene(b, name); });
    }
    scenes.registerScene("void", buildVoidScene);
}
