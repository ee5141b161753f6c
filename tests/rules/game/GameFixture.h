#pragma once
// A running engine with time driven by hand, the main board at the initial
// position, a temporary settings file and a capture of the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "tests/rules/board/TestBoards.h"
#include "tests/rules/match/StoredMatch.h"

class GameFixture : public ::testing::Test {
    engine::GameObject* matchHolder_ = nullptr;

protected:
    engine::Engine engine;
    Board4& game = Board4::getInstance();
    engine::LogCapture log;
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quillon-rules-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".json");

    GameFixture() {
        engine::Settings::useFile(file);
        game.nonHumanPlayer = 0;
        game.velaMasterPlayer = 0;
        game.reset();
    }
    ~GameFixture() override {
        engine.world().clear();
        game.nonHumanPlayer = 0;
        game.velaMasterPlayer = 0;
        game.reset();
        std::filesystem::remove(file);
    }

    engine::Settings& settings() { return engine::Settings::instance(); }
    void frame() { engine.runFrame(0.02); }
    // The match of the settings stored now, as a game scene loaded now would
    // make it; the components ask it from then on.
    void makeMatch() { remakeStoredMatch(matchHolder_); }

    // Lines logged so far that start with `prefix`.
    int linesStartingWith(std::string_view prefix) const {
        return static_cast<int>(std::count_if(
            log.lines().begin(), log.lines().end(),
            [&](const engine::LogCapture::Line& l) { return l.text.starts_with(prefix); }));
    }

    // `rows` on the main board (see drawnBoard), at the start of a turn of `player`.
    void startTurn(const std::array<const char*, 5>& rows, int player) {
        game.reset();
        game.board = drawnBoard(rows).board;
        game.currentPlayer = static_cast<uint8_t>(~player & 3);
        game.moveCount = 1;
        game.switchPlayer(player);
    }
};
