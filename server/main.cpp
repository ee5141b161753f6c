// quillon-server: the room-based game server of Quillon.
#include <cstdio>

#include "engine/core/Log.h"
#include "server/Config.h"
#include "server/Server.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    auto options = gameserver::parseServerOptions(argc, argv, error);
    if (!options) {
        const bool help = error == gameserver::serverUsage();
        std::fputs(error.c_str(), help ? stdout : stderr);
        if (!help) std::fputc('\n', stderr);
        return help ? 0 : 2;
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
