// Frame times of a game scene in the software renderer at 1920 x 1080 (update
// and draw), headless, while "Master(AI)" thinks at its strong level on its
// own thread and while the person's hint is computed on another. White is the
// master; black asks for a hint at the start of each of its turns and plays
// the suggested turn. Games follow one another until enough frames of both
// kinds were seen. The pauses between steps, when nobody thinks, pass in
// long frames that are not measured. Prints the median, p99 and largest time
// of the 1/60 s frames during the master's thinking, during the hint's, and of
// both, and checks that no frame took over 20 ms (exit 1 otherwise).
//
// With --while-building the data folder starts without the 5-pawn endgame
// tables: the games start as soon as the 4-pawn tables are there, and every
// frame is measured while the 5-pawn tables are built beside them.
//
//   bench_gamescene_master [--frames N] [--games N] [--while-building]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/master/MasterPlayer.h"
#include "bench/GameSceneBench.h"
#include "board_view/EndGameManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/device/Platform.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"
#include "rules/board/Board4.h"
#include "scenes/GameScene.h"
#include "scenes/HintControl.h"
#include "scenes/SceneRegistry.h"

namespace fs = std::filesystem;

namespace {

struct Figures {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    double at(double q) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
    }
    void print(const char* what) {
        std::printf("%-22s %7zu frames  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what,
                    ms.size(), at(0.5), at(0.99), ms.empty() ? 0.0 : at(1.0));
    }
};

}  // namespace

int main(int argc, char** argv) {
    constexpr int kTurns = 80;
    size_t wanted = 300;  // frames during each kind of thinking
    int games = 4;
    bool whileBuilding = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--while-building") whileBuilding = true;
        if (i + 1 >= argc) continue;
        if (a == "--frames") wanted = std::strtoul(argv[i + 1], nullptr, 10), ++i;
        if (a == "--games") games = std::atoi(argv[i + 1]), ++i;
    }
    engine::Resources::setRoot(QUILLON_ASSETS);
    const fs::path dir = fs::temp_directory_path() / "bench_gamescene_master";
    fs::create_directories(dir);
    // The games played here are saved like any other: beside the settings,
    // not among the user's own.
    engine::StorageFolders::setDataDir(dir / "data");
    engine::Settings& settings = engine::Settings::useFile(dir / "settings.json");
    settings.deleteAll();
    settings.setString("nameJWhite", "Master(AI)");
    settings.setString("nameJBlack", "Joueur 2");
    settings.setString(kMasterStrengthKey, "strong");
    settings.setInt("playerMain", 1);
    settings.setInt("isOnline", 0);
    settings.setString("Langue", "English");

    engine::Engine eng;
    engine::Platform platform(headlessGameSceneOptions());
    if (!platform.attach(eng)) {
        std::fprintf(stderr, "no headless display\n");
        return 2;
    }
    registerScenes(eng.scenes());
    // The tables are read or built before the first game, as a later run
    // finds them; or the 5-pawn ones are built while the games are played.
    if (whileBuilding) fs::remove(dir / "data" / MasterEndgames::kFileName5);
    MasterEndgames::setSharedLimit(MasterEndgames::kMaxPawns);
    MasterEndgames::sharedWait(whileBuilding ? MasterEndgames::kBasePawns
                                             : MasterEndgames::kMaxPawns);
    const auto building = [&] {
        return whileBuilding && MasterEndgames::shared()->pawns() < MasterEndgames::kMaxPawns;
    };

    Figures master, hint, all, build;
    Board4& board = Board4::getInstance();
    int played = 0;
    for (; (played < games && (master.ms.size() < wanted || hint.ms.size() < wanted)) || building();
         ++played) {
        board.nonHumanPlayer = 0;
        eng.scenes().loadScene("SIMPLEWOOD");
        for (int i = 0; i < 3; ++i) eng.runFrame(1.0 / 60);
        auto* m = eng.world().findComponent<MasterPlayer>();
        auto* h = eng.world().findComponent<HintControl>();
        auto* ctl = eng.world().findComponent<GameSceneController>();
        if (!m || !h || !ctl) {
            std::fprintf(stderr, "the game scene has no master, hint or controller\n");
            return 2;
        }
        std::vector<MasterStep> pending;
        bool asked = false;
        // A game that goes round in circles ends after kTurns turns.
        int switches = 0;
        auto counted = board.onPlayerSwitched.subscribe([&switches](int) { ++switches; });
        for (int f = 0; f < 100000 && switches < kTurns; ++f) {
            if (ctl->endDialog && ctl->endDialog->gameObject().activeInHierarchy()) break;
            // The person: a hint at the start of its turn, then its steps, one a frame.
            if (board.currentPlayer == 2) {
                if (!asked && board.moveCount == 0 && !board.isWaitingCapture) {
                    h->request();
                    asked = h->thinking();
                } else if (!pending.empty()) {
                    const MasterStep s = pending.front();
                    pending.erase(pending.begin());
                    if (board.move(s.col, s.row, s.direction) != 0) {
                        std::fprintf(stderr, "the board refused a step of the hint\n");
                        return 2;
                    }
                    if (pending.empty()) board.switchPlayer(1);
                }
            } else {
                asked = false;
            }
            const bool masterThinking = m->thinking();
            const bool hintThinking = h->thinking();
            const bool built = building();
            // The pauses between steps pass in long frames, which are not
            // measured: the figures are of the frames that run beside a
            // thought or the tables' build.
            if (!masterThinking && !hintThinking && !built) {
                eng.runFrame(0.1);
                continue;
            }
            const auto t0 = std::chrono::steady_clock::now();
            eng.runFrame(1.0 / 60);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            if (built) build.add(ms);
            if (ms > 20.0)
                engine::Log::warning("bench_gamescene_master: a frame of " + std::to_string(ms) +
                                     " ms" + (masterThinking ? ", master thinking" : "") +
                                     (hintThinking ? ", hint thinking" : "") +
                                     (built ? ", 5-pawn tables building" : ""));
            if (!masterThinking && !hintThinking) continue;
            all.add(ms);
            if (masterThinking) master.add(ms);
            if (hintThinking) hint.add(ms);
            if (hintThinking && !h->thinking() && !h->shown().empty()) pending = h->shown();
            if (hintThinking && !h->thinking() && h->shown().empty()) {
                std::fprintf(stderr, "the hint gave no turn\n");
                return 2;
            }
        }
    }
    platform.detach(eng);
    std::printf("%d games, Master(AI) strong against the hint's turns\n", played);
    master.print("master thinking");
    hint.print("hint thinking");
    all.print("all measured frames");
    if (whileBuilding) build.print("5-pawn tables building");
    const double worst = std::max({master.at(1.0), hint.at(1.0), build.at(1.0)});
    const bool ok = worst <= 20.0;
    std::printf("no frame over 20 ms while thinking: %s (largest %.2f ms)\n", ok ? "yes" : "NO",
                worst);
    return ok ? 0 : 1;
}
