#pragma once
// The stored vela registration: who plays the next game of a series under the
// vela handicap. The setting holds a player's name, the word "Vela" (the main
// player of the set-up) or "Riatra" (nobody). It survives games and runs of
// the application until a registration control or a clearing replaces it.
#include <string>
#include <string_view>

struct VelaRegistration {
    static constexpr const char* kKey = "velaActive";
    static constexpr const char* kNobody = "Riatra";
    static constexpr const char* kMainPlayer = "Vela";

    // The stored text; empty when never registered.
    static std::string stored();
    // The registration that applies to the game being set up: the stored one,
    // or nobody in an online game (stored "isOnline" 1). The handicap belongs
    // to a local series; the server's board plays an online game without it,
    // and a device that applied it would refuse or send steps the server's
    // board does not allow.
    static std::string forThisGame();
    // Stores `value` and saves the settings; false when the file could not be written.
    static bool store(std::string value);
    // True for a text that registers nobody: "Riatra", or nothing at all (an
    // empty text must not pick out a player whose name is empty too).
    static bool namesNobody(std::string_view value);
    // "Vela" in any case of ASCII letters, whatever the locale.
    static bool namesMainPlayer(std::string_view value);
};
