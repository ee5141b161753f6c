// quillon-server: the room-based game server of Quillon.
#include <cstdio>

#include "engine/core/Log.h"
#include "server/Config.h"
#include "server/Server.h"

// Ends in one of three ways: help or version text on stdout with exit code 0, an error message and
// exit code 2 when the options or the configuration cannot be used, or a running server whose
// run() result becomes the exit code.
int main(int argc, char** argv) {
    // With line buffering a log line leaves the process as soon as it is complete, even when
    // stdout is a pipe or a file, where the C library would normally collect a larger block first.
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
    // A path given in the options wins, and the default locations are searched only when there is
    // none. The path found is written back into the options, so the load, the log line and the
    // server all work from the same one.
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
    gameserver::Server server(*options, *config);
    return server.run();
}
