// quillon-server: the room-based game server of Quillon.
#include <cstdio>
#include <optional>

#include "engine/core/Log.h"
#include "server/Config.h"
#include "server/Server.h"
#include "server/StoreObserver.h"
#include "server/store/ServerStore.h"

// Runs the start-up in a fixed order: options, config, database, server. A step that fails prints
// or logs its reason and returns 2 before the next one begins; help and version return 0, and
// otherwise the exit code is what server.run() gives back.
int main(int argc, char** argv) {
    // Line buffering has to be asked for: a stdout that goes to a pipe or a file is normally
    // buffered in blocks, and its lines would then show up late.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    auto options = gameserver::parseServerOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const auto locations = gameserver::defaultConfigLocations();
    switch (options->command) {
        case gameserver::ServerOptions::Command::Help:
            std::fputs(gameserver::serverUsage(locations).c_str(), stdout);
            return 0;
        case gameserver::ServerOptions::Command::Version:
            std::printf("%s\n", gameserver::serverVersion().c_str());
            return 0;
        case gameserver::ServerOptions::Command::Serve:
            break;
    }
    // A path given in the options skips the search altogether, so the default locations matter
    // only when it is empty.
    if (options->configPath.empty()) {
        auto found = gameserver::findConfig(locations);
        if (!found) {
            std::string looked;
            for (const auto& l : locations) looked += " " + l.path;
            engine::Log::error("config: no zones.json found (looked for" + looked +
                               "); give one with --config");
            return 2;
        }
        options->configPath = found->path;
    }
    auto config = gameserver::loadServerConfig(options->configPath, error);
    if (!config) {
        engine::Log::error("config: " + error);
        return 2;
    }
    engine::Log::info("config " + options->configPath + ": " +
                      std::to_string(config->zones.size()) + " zones");
    // The database is opened before the port: a folder held by another
    // server, or a file of a newer version, stops this one before any client
    // could reach it.
    std::unique_ptr<gameserver::ServerStore> store;
    std::vector<gameserver::MatchInProgress> inProgress;
    if (options->dataDir.empty()) {
        engine::Log::info(
            "no --data-dir: matches and session tokens are not kept across a restart");
    } else {
        auto opened = gameserver::ServerStore::open(
            options->dataDir,
            {options->syncFull ? gameserver::Durability::Full : gameserver::Durability::Normal});
        if (!opened.store) {
            engine::Log::error("data: " + opened.error);
            return 2;
        }
        store = std::move(opened.store);
        inProgress = store->loadInProgress();
        engine::Log::info("data: " + store->file().string() + " (" +
                          std::to_string(inProgress.size()) + " matches in progress)");
    }
    // Declared before the server, so that it outlives it: the rooms call it
    // until the server is gone.
    std::optional<gameserver::StoreObserver> keeper;
    // Without a data folder both store and keeper stay empty, so the one test of keeper below
    // answers for both pointers handed to the server.
    if (store) keeper.emplace(*store);
    gameserver::Server server(*options, *config);
    if (keeper) {
        server.setMatchObserver(&*keeper);
        server.setTokenStore(store.get());
        // The games go back into their rooms before run(), so that the players find them there
        // when they return.
        if (!inProgress.empty())
            engine::Log::info("data: " + std::to_string(keeper->restore(server, inProgress)) +
                              " matches back in their rooms, waiting for their players");
    }
    // When run() returns, the locals are destroyed in reverse order: server, keeper, store. Each
    // one is thus gone before the object it was given a pointer or reference to.
    return server.run();
}
