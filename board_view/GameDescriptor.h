#pragma once
// The two pawn pictures of the game in progress, chosen on the set-up
// screen. One object for the whole run, made on first use with both pictures
// empty; the board points take the pictures once both are set.
#include <memory>
#include <string>

class GameDescriptor {
public:
    static GameDescriptor& getInstance();

    std::string whiteSprite;  // picture names; empty: not chosen
    std::string blackSprite;

    bool hasBoth() const { return !whiteSprite.empty() && !blackSprite.empty(); }

    GameDescriptor(const GameDescriptor&) = delete;
    GameDescriptor& operator=(const GameDescriptor&) = delete;

private:
    GameDescriptor() = default;
    static std::unique_ptr<GameDescriptor> instance;
};
