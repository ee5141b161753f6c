#include "app/App.h"

#include <cstdio>
#include <filesystem>

#include "ai/master/MasterEndgames.h"
#include "app/AppOptions.h"
#include "app/AssetsFolder.h"
#include "app/Backends.h"
#include "app/QuitSignals.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/storage/StorageFolders.h"
#include "online/AutoPlay.h"
#include "online/GameServerAddress.h"
#include "rules/record/GameInProgress.h"
#include "rules/record/GameStore.h"
#include "scenes/GameRecording.h"
#include "scenes/GameViewer.h"
#include "scenes/GamesScene.h"
#include "scenes/SceneRegistry.h"
#include "startup/AutoQualitySettings.h"
#include "startup/DeviceFacts.h"

namespace {

// Reads the game file and imports it into the saved games (once: a game the
// store already holds is not saved again), then chooses it for the viewer.
// False, with the reason on stderr, for a file that is not a game file.
bool importReplay(const std::string& program, const AppOptions& options) {
    GameStore::Loaded loaded = GameStore::load(options.replay);
    if (!loaded.game) {
        std::fprintf(stderr, "%s: cannot replay %s: %s\n", program.c_str(), options.replay.c_str(),
                     loaded.error.c_str());
        return false;
    }
    GameStore store(savedGamesFolder());
    std::filesystem::path file;
    for (const GameStore::Entry& e : store.list())
        if (e.game == *loaded.game) file = e.file;
    if (!file.empty()) {
        engine::Log::info("replay: " + options.replay + " is already saved as " + file.string());
    } else if (auto saved = store.save(*loaded.game)) {
        file = *saved;
        engine::Log::info("replay: imported " + options.replay + " as " + file.string());
    } else {
        // Shown all the same: the viewer needs no file.
        engine::Log::error("replay: could not import " + options.replay + " into " +
                           store.folder().string());
        file = options.replay;
    }
    ViewerSelection::set({file, std::move(*loaded.game), options.replayStep});
    return true;
}

}  // namespace

void chooseEndgameTables() {
    const int memoryMB = DeviceFacts::read().systemMemoryMB;
    if (memoryMB > 0 && AutoQualitySettings::levelFor(memoryMB) < 3) {
        engine::Log::info("Master endgame tables: " + std::to_string(memoryMB) +
                          " MB of memory; the tables of 5 pawns are not built on this device");
        MasterEndgames::setSharedLimit(MasterEndgames::kBasePawns);
        return;
    }
    MasterEndgames::setSharedLimit(MasterEndgames::kMaxPawns);
}

int runGame(const std::string& program, const std::vector<std::string>& args) {
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), parsed.error.c_str(),
                     usageText(program).c_str());
        return 2;
    }
    const AppOptions& options = parsed.options;
    if (options.help) {
        std::fputs(usageText(program).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("quillon %s\n", gameVersion());
        return 0;
    }
    if (!options.configDir.empty()) engine::StorageFolders::setConfigDir(options.configDir);
    if (!options.dataDir.empty()) engine::StorageFolders::setDataDir(options.dataDir);
    engine::Resources::setRoot(locateAssets(options.assets));
    if (engine::Resources::root().empty())
        engine::Log::warning("No assets folder found: pictures will be missing (see --assets)");
    else
        engine::Log::info("Assets: " + engine::Resources::root().string());

    if (!options.replay.empty() && !importReplay(program, options)) return 2;

    const QuitSignals signals;  // outlives the engine: a signal during teardown is still ours
    engine::Engine engine;
    registerScenes(engine.scenes());
    std::string scene = !options.replay.empty() ? std::string(kViewerScene)
                        : options.scene.empty() ? defaultStartScene(engine.scenes())
                                                : options.scene;
    if (options.continueGame) {
        // As the home menu's question answered yes; a damaged save is set aside.
        LoadedGame loaded = loadGameInProgress(GameRecording::inProgressFile());
        if (loaded.game)
            scene = GameRecording::prepareResume(std::move(*loaded.game));
        else
            engine::Log::warning("No game in progress to continue");
    }
    if (!engine.scenes().hasScene(scene)) {
        std::string known;
        for (const std::string& name : engine.scenes().registeredScenes())
            known += (known.empty() ? "" : ", ") + name;
        engine::Log::error("Unknown scene '" + scene + "'; the scenes are: " + known);
        return 1;
    }
    auto backend = makeBackend(options);
    const engine::Subscription quitOnSignal = engine.hooks.afterFrame.subscribe([&engine] {
        if (const int signal = QuitSignals::received(); signal && !engine.quitRequested()) {
            engine::Log::info(std::string("Quitting on ") + QuitSignals::name(signal));
            engine.requestQuit();
        }
    });
    // Before the first scene: its components may connect as they wake.
    if (!options.serverHost.empty())
        GameServerAddress::overrideForRun({options.serverHost, options.serverPort});
    engine.scenes().loadScene(scene);
    if (!options.autoplay.empty()) {
        AutoPlay& driver = AutoPlay::begin(options.autoplay);
        driver.hostRole = options.hostRoom;
        if (options.maxTurns > 0) driver.maxTurns = options.maxTurns;
    }
    // run() runs at least one frame once the backend is up: 0 means it failed to start.
    const auto frames = engine.run(*backend, options.frames);
    if (frames == 0) {
        if (!options.headless) engine::Log::error("Run with --headless to play without a window");
        return 1;
    }
    // What the log holds after this line happened on the way out.
    engine::Log::info("Run over after " + std::to_string(frames) + " frames");
    rememberWindow(*backend);
    if (!options.screenshot.empty() && !backend->screenshotSaved()) {
        engine::Log::error("No screenshot was saved to " + options.screenshot);
        return 1;
    }
    return 0;
}
