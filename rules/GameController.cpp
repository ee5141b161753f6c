#include "rules/GameController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "rules/EndGameDialog.h"
#include "rules/MatchSetter.h"
#include "rules/TwoPersonGame.h"
#include "rules/match/Match.h"

namespace {

// The scene left for before the theme is added, so that nothing of the
// scene that launched the game stays.
constexpr const char* kEmptyScene = "void";

GameController::ScreenManagerFinder& screenManagerFinder() {
    static GameController::ScreenManagerFinder finder;
    return finder;
}

void setObjectActive(const engine::Ref<engine::GameObject>& object, bool active,
                     const char* field) {
    if (engine::GameObject* o = object.get())
        o->setActive(active);
    else
        engine::Log::warning(std::string("GameController: no ") + field + " set");
}

}  // namespace

void GameController::setScreenManagerFinder(ScreenManagerFinder finder) {
    screenManagerFinder() = std::move(finder);
}

void GameController::onEnable() {
    Board& board = matchBoard(*this);
    prepareTwoPersonGame(board);
    if (engine::GameObject* pause = pauseDialog.get()) pause->setActive(false);
    gameOver_.add(board.onGameOver.subscribe([this](int winner) { OnEndGame(winner); }));
    // A game scene has no pages: without a screen manager nothing is amiss.
    const ScreenManagerFinder& find = screenManagerFinder();
    screenManger = find ? find() : nullptr;
    if (!screenManger) engine::Log::info("GameController: no UIScreenManager in this scene");
}

void GameController::onDisable() {
    gameOver_.clear();
}

void GameController::update() {
    MatchSetter::liftVelaWhenBeaten(matchBoard(*this));
}

void GameController::OnEndGame(int winner) {
    gameWinner = winner;
    display();
}

void GameController::display() {
    engine::Log::info("Game Over");
    engine::Component* component = endGameDialog.get();
    auto* dialog = dynamic_cast<EndGameDialog*>(component);
    if (!dialog) {
        engine::Log::error(component ? "GameController: endGameDialog is not an end-of-game dialog"
                                     : "GameController: no endGameDialog set");
        return;
    }
    // Before activation: the dialog reads the winner when it becomes active.
    dialog->winner = gameWinner;
    component->gameObject().setActive(true);
}

void GameController::endGame(int winner) {
    matchBoard(*this).endGame(winner);
}

void GameController::displayPause() {
    setObjectActive(pauseDialog, true, "pauseDialog");
}

void GameController::proposeDraw() {
    setObjectActive(drawDialog, true, "drawDialog");
}

void GameController::acceptDraw(int player) {
    if (player == Board::PAWN_IS_BLACK) drawAccepted2 = true;
    if (player == Board::PAWN_IS_WHITE) drawAccepted1 = true;
    if (!(drawAccepted1 && drawAccepted2)) return;
    endGame(3);
    setObjectActive(drawDialog, false, "drawDialog");
}

void GameController::refuseDraw() {
    drawAccepted1 = drawAccepted2 = false;
    setObjectActive(drawDialog, false, "drawDialog");
}

void GameController::launcheGame() {
    engine::Settings& settings = engine::Settings::instance();
    engine::SceneManager& sceneManager = scenes();
    const std::string theme = settings.getString("miniName");
    // Checked before leaving: "void" followed by a theme that cannot load
    // would strand the player on an empty scene.
    if (!sceneManager.hasScene(theme)) {
        engine::Log::error("current skin : \"" + theme + "\" is not a game scene");
        return;
    }
    // Without it the theme would be added on top of the game in progress.
    if (!sceneManager.hasScene(kEmptyScene)) {
        engine::Log::error(std::string("GameController: no \"") + kEmptyScene +
                           "\" scene to leave for; the game is not launched");
        return;
    }
    blackPlayerName = settings.getString("nameJBlack");
    whitePlayerName = settings.getString("nameJWhite");
    engine::Log::info("current skin : " + theme);
    settings.setInt("isOnline", 0);
    settings.save();
    // Outside a frame the single load frees this component at once: nothing
    // of it is touched after this point.
    sceneManager.loadScene(kEmptyScene, engine::LoadMode::Single);
    sceneManager.loadScene(theme, engine::LoadMode::Additive);
}
