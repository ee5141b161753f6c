/*
 * Keeps statistics of the current game from the main board's events. initMe sets the pawn count
 * back to 0 at enable, at start and on every board reset, and onTaken relies on that 0 to
 * recognise the first removed pawn, from whose point openingAt derives the opening. TakeBack can
 * write takenPawns and openingMove back, so that an undone first capture is named again when the
 * next one comes.
 */
#include "rules/MatchLogger.h"

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/match/Match.h"

void MatchLogger::onEnable() {
    Board& board = matchBoard(*this);
    subs_.add(board.onPawnMovedPositionRotation.subscribe(
        [this](int c, int r, float angle, int count) { countPawnMoved(c, r, angle, count); }));
    subs_.add(board.onPawnTaken.subscribe([this](int c, int r) { onTaken(c, r); }));
    subs_.add(board.onGameOver.subscribe([this](int winner) { OnGameOver(winner); }));
    subs_.add(board.onBoardReset.subscribe([this] { initMe(); }));
    initMe();
}

void MatchLogger::start() {
    initMe();
}

void MatchLogger::onDisable() {
    subs_.clear();
}

void MatchLogger::initMe() {
    const engine::Settings& settings = engine::Settings::instance();
    takenPawns = 0;
    velaActif = settings.getString("Vela") == "True";
    const MatchFacts facts = currentFacts();
    scoreStringKey = facts.whiteName + "-" + facts.blackName;
    history_.clear();
}

// A pawn removed at (4,0) gives VAKILOHA_WHITE, 2; (4,2) is in no entry, so the caller's previous
// code comes back unchanged.
int32_t MatchLogger::openingAt(int col, int row, int32_t previous) {
    // A line is removed from its far end, so the first removed pawn is the
    // far end of the first captured line. Each point below is one of the
    // lines the opening can take.
    struct Entry {
        int col, row;
        int32_t code;
    };
    static constexpr Entry kTable[] = {
        {2, 0, LEHAVIA_WHITE},    {3, 1, LEHAVIA_WHITE},    {4, 0, VAKILOHA_WHITE},
        {4, 1, VAKILOHA_WHITE},   {6, 0, LEHAVANANA_WHITE}, {5, 1, LEHAVANANA_WHITE},
        {1, 2, FOHY_WHITE},       {3, 2, FOHY_WHITE},       {6, 2, KOBAKA_WHITE},
        {0, 2, KOBAKA_BLACK},     {2, 2, KOBAKA_BLACK},     {5, 2, FOHY_BLACK},
        {8, 2, FOHY_BLACK},       {3, 3, LEHAVIA_BLACK},    {2, 4, LEHAVIA_BLACK},
        {4, 3, VAKILOHA_BLACK},   {4, 4, VAKILOHA_BLACK},   {5, 3, LEHAVANANA_BLACK},
        {6, 4, LEHAVANANA_BLACK},
    };
    for (const Entry& e : kTable)
        if (e.col == col && e.row == row) return e.code;
    return previous;
}

void MatchLogger::onTaken(int col, int row) {
    // Only the pawn that finds the count at 0 names the opening; later pawns of the same line just
    // raise the count. The vela rule is tested before the table.
    if (takenPawns == 0) {
        openingMove =
            matchBoard(*this).velaMasterPlayer != 0 ? VELA : openingAt(col, row, openingMove);
        engine::Log::info("opening (" + std::to_string(col) + "-" + std::to_string(row) +
                          ") : " + std::to_string(openingMove));
    }
    ++takenPawns;
}

void MatchLogger::OnGameOver(int winner) {
    engine::Log::info("match begin : " + scoreStringKey);
}

void MatchLogger::countPawnMoved(int fromCol, int fromRow, float direction, int unUsed) {
    history_.push_back({fromCol, fromRow, direction, unUsed});
}

std::optional<std::string> MatchLogger::getRecord(const std::string& key) {
    // This is a present but empty text, not nullopt: at nullopt MatchSetter::initMe would stop and
    // leave its counts and the vela master as they were.
    return std::string();
}

void MatchLogger::killRecord(const std::string& key) {}
