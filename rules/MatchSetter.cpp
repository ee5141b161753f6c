/*
 * Rebuilds the state of a match series from the settings and the players' record. initMe asks the
 * logger for the record under the two names, replays it character by character into the counts,
 * then sets the board's vela master from the registration. Between resets pawnSurvey follows the
 * board's updates and can only release the vela master, never name one.
 */
#include "rules/MatchSetter.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/VelaRegistration.h"
#include "rules/board/Board4.h"

void MatchSetter::onEnable() {
    Board4& board = Board4::getInstance();
    subs_.add(board.onBoardUpdated.subscribe([this] { pawnSurvey(); }));
    subs_.add(board.onBoardReset.subscribe([this] { initMe(); }));
}

void MatchSetter::start() {
    initMe();
}

void MatchSetter::onDisable() {
    subs_.clear();
}

uint32_t MatchSetter::velaMasterFor(std::string_view registration, std::string_view white,
                                    std::string_view black) {
    if (VelaRegistration::namesNobody(registration)) return 0;
    if (registration == black) return Board::PAWN_IS_BLACK;
    if (registration == white) return Board::PAWN_IS_WHITE;
    return 0;
}

void MatchSetter::liftVelaWhenBeaten(Board& board) {
    // Six pawns keep the restriction and five lift it; the field then stays 0 until a master is
    // set again.
    if (board.velaMasterPlayer != 0 &&
        board.countPawn(static_cast<int>(board.velaMasterPlayer)) <= kVelaLastPawns)
        board.velaMasterPlayer = 0;
}

void MatchSetter::initMe() {
    const engine::Settings& settings = engine::Settings::instance();
    Board4& board = Board4::getInstance();
    matchInSet = settings.getInt("NbManches", 1);
    const std::string white = settings.getString("nameJWhite");
    const std::string black = settings.getString("nameJBlack");
    const std::string key = white + "-" + black;

    MatchLogger* log = logger.get();
    if (!log) engine::Log::error("MatchSetter on " + name() + ": no MatchLogger set");
    const std::optional<std::string> record =
        log ? log->getRecord(key) : std::optional<std::string>();
    // A missing logger also ends here: matchInSet is already refreshed, while the counts and the
    // vela master keep their old values.
    if (!record) {
        engine::Log::warning("scoreStringValue is null waiting next call");
        return;
    }
    // An empty record is a pair's first game of a series: nothing is wrong.
    // Said once per pair, not at every reset.
    if (record->empty() && reportedEmpty_ != key) {
        engine::Log::info("match series: no record found for \"" + key + "\", counts from 0");
        reportedEmpty_ = key;
    }

    // The record holds the whole series, so each replay counts from 0; "bdWb" ends with one black
    // win, no white win and one draw.
    blackVictoryCount = whiteVictoryCount = drawCount = 0;
    for (char event : *record) {
        switch (event) {
            case 'b':
                ++blackVictoryCount;
                break;
            case 'w':
                ++whiteVictoryCount;
                break;
            case 'd':
                ++drawCount;
                break;
            case 'B':
            case 'W':
                board.velaMasterPlayer = 0;
                // A record exists only when log is set, and the loop reads a local copy, so
                // deleting the record here does not disturb the replay.
                log->killRecord(key);
                blackVictoryCount = whiteVictoryCount = 0;
                break;
            default:
                break;
        }
    }
    // Runs after the replay, so the registration overrides the 0 written for a closed series.
    board.velaMasterPlayer = velaMasterFor(VelaRegistration::forThisGame(), white, black);
}

void MatchSetter::pawnSurvey() {
    liftVelaWhenBeaten(Board4::getInstance());
}
