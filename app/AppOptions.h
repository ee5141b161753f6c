#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AppOptions {
    bool help = false;
    bool version = false;
    bool headless = false;                  // no window; frames stepped at 1/60 s without waiting
    std::uint64_t frames = 0;               // run this many frames and exit (0: until quit)
    std::string scene;                      // start scene (empty: the default)
    std::string configDir, dataDir;         // override the storage folders
    std::string assets;                     // assets folder
    std::string screenshot;                 // PNG of the last frame (needs --frames)
    std::string orientation = "landscape";  // or "landscape-right": the view turned by 180 degrees
    std::string autoplay;                   // computer character playing this side online
    std::string hostRoom;                   // with autoplay: "host" or "client" of a host room
    int maxTurns = 0;        // with autoplay: a draw after this many turns (0: default)
    std::string serverHost;  // game server for this run (empty: the settings)
    int serverPort = 0;
    bool continueGame = false;     // resume the saved game in progress at once
    std::string replay;            // a game file to import and open in the viewer
    std::uint64_t replayStep = 0;  // with replay: the step the viewer opens at
};

struct ParsedOptions {
    AppOptions options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string usageText(const std::string& program);

// The game's version, from the build ("0.1").
const char* gameVersion();
