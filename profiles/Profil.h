#pragma once
// A player name kept on the device, and the name-with-score value of the
// statistics screens. Profiles carry no victory count: PlayerProfil is the
// separate value for lists that show one.
#include <cstdint>
#include <string>
#include <utility>

class Profil {
public:
    explicit Profil(std::string name) : playerName(std::move(name)) {}
    std::string playerName;
};

struct PlayerProfil {
    PlayerProfil(std::string name, std::int32_t victories)
        : PlayerName(std::move(name)), VictoryNumber(victories) {}
    std::string PlayerName;
    std::int32_t VictoryNumber = 0;
};
