#include "ai/IAPlayer.h"

#include <charconv>
#include <string>

#include "ai/IASearch.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "rules/match/Match.h"

namespace {

std::string scoreText(float score) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, score);
    return std::string(buf, res.ptr);
}

}  // namespace

void IAPlayer::onEnable() {
    engine::Log::warning("IA player enabled");
    if (isVirtual) {
        engine::Log::warning("this AI is virtual");
        return;
    }
    engine::Log::warning("bound to Board4.onPlayerSwitched");
    board = &matchBoard(*this);
    switched_ = board->onPlayerSwitched.subscribe([this](int player) {
        ++switchesHeard_;
        turnHasChanged(player);
    });
    if (board->currentPlayer == IAColor) {
        // The turn was handed over before this character listened.
        engine::Engine::instance().tasks().start(
            delayedForcedStart(engine::Ref<IAPlayer>(this), switchesHeard_));
    }
}

// Runs on the engine's runner, not the component's, so disabling the
// component does not cancel it; it is skipped when the component is gone.
// The board outlives the game scene, so the turn seen at waking may be the
// last game's: the new game's first switch then reaches the character before
// this fires, and starting again would run a second search in that turn, or
// a search (and a forfeit) in the other colour's turn.
engine::Task IAPlayer::delayedForcedStart(engine::Ref<IAPlayer> self, uint64_t switchesHeard) {
    co_await engine::seconds(kForcedStartDelay);
    IAPlayer* p = self.get();
    if (!p || p->switchesHeard_ != switchesHeard) co_return;
    if (!p->board || p->board->currentPlayer != p->IAColor) co_return;
    p->forceTurnHasChanged();
}

void IAPlayer::start() {
    if (marksNonHuman) matchBoard(*this).nonHumanPlayer = IAColor;
    politique = gameObject().getComponent<IAPolitic>();
    if (!politique) engine::Log::error("No IAPolitic on " + name());
}

void IAPlayer::onDisable() {
    if (!isVirtual) switched_.reset();
    stopAllTasks();
    // The stopped tasks will never lower the counter themselves.
    runningExplorator = 0;
}

void IAPlayer::forceTurnHasChanged() {
    turnHasChanged(IAColor);
}

void IAPlayer::turnHasChanged(int newPlayer) {
    engine::Log::info("IA Start thinking");
    myBigList.clear();
    if (newPlayer != IAColor || !board) return;
    engine::Log::info("My turn !");
    explore(*board);
    startTask(execute());
}

void IAPlayer::explore(Board& gameBoard) {
    for (int row = 0; row < Board::rowsCount; ++row) {
        for (int col = 0; col < Board::colsCount; ++col) {
            if (!(gameBoard.getPawnAt(col, row) & Board::PAWN_IS_ACTIVE)) continue;
            startTask(startExplore(col, row, Path{},
                                   std::make_unique<IABoard>(gameBoard.getBoard(), IAColor), 0,
                                   &myBigList));
        }
    }
}

engine::Task IAPlayer::startExplore(int fromCol, int fromRow, Path path,
                                    std::unique_ptr<IABoard> original, int lastDir,
                                    std::vector<Path>* pathList) {
    ++runningExplorator;
    for (int direction = 0; direction < 8; ++direction) {
        const auto dir = static_cast<uint8_t>(1u << direction);
        ExplorationStep step =
            IASearch::tryDirection(*original, fromCol, fromRow, path, lastDir, IAColor, dir);
        if (step.kind == ExplorationStep::Kind::Skipped) continue;
        if (step.kind == ExplorationStep::Kind::Moved) {
            ExplorationBranch& tmp = step.branches[0];
            pathList->push_back(tmp.path);
            co_await engine::seconds(kExplorePause);
            if (tmp.extend) {
                startTask(startExplore(step.toCol, step.toRow, tmp.path,
                                       std::make_unique<IABoard>(tmp.board->getBoard(), IAColor),
                                       dir, pathList));
            }
            continue;
        }
        // A choice between approach and withdrawal: both followed at once,
        // approach first.
        for (ExplorationBranch& branch : step.branches) {
            pathList->push_back(branch.path);
            startTask(startExplore(step.toCol, step.toRow, branch.path,
                                   std::make_unique<IABoard>(branch.board->getBoard(), IAColor),
                                   dir, pathList));
        }
    }
    --runningExplorator;
    co_await engine::nextFrame();
}

engine::Task IAPlayer::execute() {
    while (runningExplorator >= 1) co_await engine::seconds(kSearchPoll);
    engine::Log::info(std::to_string(myBigList.size()) + " paths found");

    Board& game = *board;
    const Path* best = nullptr;
    float bestScore = 0.f;
    for (const Path& path : myBigList) {
        IABoard replay(game.getBoard(), IAColor);
        for (const PathStep& step : path)
            replay.move(step.col(), step.row(), static_cast<uint8_t>(step.direction()));
        // The policies compare the territories after the path.
        replay.updateBoard();
        const float score = politique ? politique->leveledEval(level, IAColor, replay, path) : 0.f;
        // Whatever its sign, the best path is played; ties keep the first found.
        if (!best || score > bestScore) {
            best = &path;
            bestScore = score;
        }
    }

    const int opponent = ~IAColor & 3;
    if (!best) {
        engine::Log::info("Best Path found 0 moves");
        co_await engine::seconds(kForfeitPause);
        game.endGame(opponent);
        co_await engine::seconds(kSwitchPause);
        game.switchPlayer(opponent);
        co_return;
    }

    const Path chosen = *best;
    std::string line;
    for (const PathStep& step : chosen) line += describeStep(step) + " : " + scoreText(bestScore);
    engine::Log::info(line);
    onPathChosen(chosen, bestScore);
    for (const PathStep& step : chosen) {
        co_await engine::seconds(kStepPause);
        game.move(step.col(), step.row(), static_cast<uint8_t>(step.direction()));
    }
    co_await engine::seconds(kSwitchPause);
    game.switchPlayer(opponent);
}
