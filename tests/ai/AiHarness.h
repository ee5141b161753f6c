#pragma once
// A running engine with time driven by hand, the game board, and helpers to
// put a position on it and to make computer characters.
#include <gtest/gtest.h>

#include <string>

#include "ai/IAPlayer.h"
#include "ai/IAPolitic.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "rules/board/Board4.h"

class AiEngineTest : public ::testing::Test {
protected:
    engine::Engine engine;
    Board4& game = Board4::getInstance();

    AiEngineTest() {
        game.nonHumanPlayer = 0;
        game.velaMasterPlayer = 0;
        game.reset();
    }
    ~AiEngineTest() override {
        engine.world().clear();
        game.nonHumanPlayer = 0;
        game.reset();
    }

    // Runs frames of `step` seconds until `seconds` of game time have passed.
    void advance(double seconds, double step = 0.02) {
        const double end = engine.time().time() + seconds - 1e-9;
        while (engine.time().time() < end) engine.runFrame(step);
    }
    double now() { return engine.time().time(); }

    // `cells` on the game board, at the start of a turn of `player`.
    void startTurn(const CellGrid& cells, int player) {
        game.reset();
        game.board = cells;
        game.currentPlayer = static_cast<uint8_t>(~player & 3);
        game.moveCount = 1;
        game.switchPlayer(player);
    }

    // An inactive character object carrying an IAPlayer of `color` and a policy.
    template <class Policy>
    IAPlayer& character(const std::string& name, uint8_t color,
                        engine::GameObject* parent = nullptr, Policy** policy = nullptr) {
        engine::GameObject& o = engine::GameObject::create(name, parent);
        o.setActive(false);
        IAPlayer& p = o.addComponent<IAPlayer>();
        Policy& pol = o.addComponent<Policy>();
        if (policy) *policy = &pol;
        p.IAColor = color;
        return p;
    }
};
