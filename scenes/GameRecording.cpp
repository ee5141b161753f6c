/*
 * Keeps the file of an unfinished local game in step with the board, and brings such a game back
 * by playing its saved steps on a reset board. While enabled, it writes a snapshot when a turn is
 * handed over, rewrites or removes the file when turns are taken back, and removes it when the
 * game ends. Resuming crosses a scene start: prepareResume stores the settings and parks the save
 * in a static slot, and the next start takes it out and replays it. The flags over_ and replaying_
 * hold back writes, and savedTurns_ tells a take-back from a game that grows.
 */
#include "scenes/GameRecording.h"

#include "ai/IAReferee.h"
#include "ai/master/MasterPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "engine/storage/StorageFolders.h"
#include "rules/GameController.h"
#include "rules/TakeBack.h"
#include "rules/board/Board.h"
#include "rules/match/Match.h"
#include "rules/record/GameRecorder.h"
#include "scenes/BoardLine.h"

using namespace engine;

namespace {

// What a new start of the same game reads from the stored settings.
constexpr const char* kTextKeys[] = {MatchFacts::kWhiteKey, MatchFacts::kBlackKey,
                                     MatchFacts::kThemeKey, "Vela", MatchFacts::kVelaKey};
constexpr const char* kNumberKeys[] = {MatchFacts::kFirstKey, MatchFacts::kSeriesKey};

// One slot for the whole program, so the save outlives the scene that parked it. A second save
// parked before the first is taken replaces it.
std::optional<GameInProgress>& pendingResume() {
    static std::optional<GameInProgress> pending;
    return pending;
}

// The first pawn a capture of this kind removes: the point the board asks
// for when the step could capture both ways.
std::pair<int, int> firstVictim(const Step& s) {
    // Taking the neighbour of (0, 0) turns the direction into a column and row offset. A step from
    // (3, 2) to (4, 2) gives (1, 0): an approach names (5, 2), just beyond the target, and a
    // withdrawal names (2, 2), just behind the start.
    const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
    const Vector2 next = Board::computeInverseDirection(0, 0, d);
    const int dc = static_cast<int>(next.x), dr = static_cast<int>(next.y);
    return s.kind == CaptureKind::Approach ? std::pair{s.toCol + dc, s.toRow + dr}
                                           : std::pair{s.fromCol - dc, s.fromRow - dr};
}

}  // namespace

std::filesystem::path GameRecording::gamesFolder() {
    return StorageFolders::dataDir() / "games";
}

std::filesystem::path GameRecording::inProgressFile() {
    return StorageFolders::dataDir() / "game-in-progress.txt";
}

void GameRecording::resumeNext(GameInProgress saved) {
    pendingResume() = std::move(saved);
}

bool GameRecording::resumePending() {
    return pendingResume().has_value();
}

// Online play is switched off along with the restored keys, because a saved game is a local one
// and must start as such.
void GameRecording::applySettings(const GameInProgress& saved) {
    Settings& s = Settings::instance();
    for (const auto& [key, value] : saved.texts) s.setString(key, value);
    for (const auto& [key, value] : saved.numbers) s.setInt(key, value);
    s.setInt("isOnline", 0);
    s.save();
}

std::string GameRecording::prepareResume(GameInProgress saved) {
    applySettings(saved);
    // Copied out first, because saved is moved into the slot before the theme is returned.
    std::string theme = saved.game.theme;
    Settings::instance().setString("miniName", theme);
    resumeNext(std::move(saved));
    return theme;
}

GameInProgress GameRecording::snapshot() const {
    GameInProgress saved;
    const Settings& s = Settings::instance();
    // Two characters can play each other, and the board names only one.
    saved.computer = static_cast<int>(matchBoard(*this).nonHumanPlayer);
    if (const Match* match = findMatch())
        for (int colour : {1, 2})
            if (match->seat(colour).kind() == SeatKind::Computer) saved.computer |= colour;
    // The match's facts as it is played; the keys the match does not hold
    // as they are stored.
    const MatchFacts facts = currentFacts();
    const auto text = [&](std::string_view key) {
        if (key == MatchFacts::kWhiteKey) return facts.whiteName;
        if (key == MatchFacts::kBlackKey) return facts.blackName;
        if (key == MatchFacts::kThemeKey) return facts.theme;
        if (key == MatchFacts::kVelaKey) return facts.vela;
        return s.getString(key);
    };
    const auto number = [&](std::string_view key) {
        if (key == MatchFacts::kFirstKey) return facts.firstPlayer;
        if (key == MatchFacts::kSeriesKey) return facts.gamesInSeries;
        return s.getInt(key);
    };
    // A key that is not in the settings is left out even if the match has a value for it, so
    // resuming does not create keys that were not stored.
    for (const char* key : kTextKeys)
        if (s.hasKey(key)) saved.texts.emplace_back(key, text(key));
    for (const char* key : kNumberKeys)
        if (s.hasKey(key)) saved.numbers.emplace_back(key, number(key));
    if (const GameRecorder* r = recorder.get()) saved.game = r->gameFile();
    return saved;
}

// Giving up a running local game discards its save. Once the game is over, gameOver has already
// dealt with the file.
void GameRecording::leave() {
    if (local() && !over_) removeGameInProgress(inProgressFile());
}

bool GameRecording::local() const {
    // Leaving an online game ends online play before the game is left: it
    // stays the peer's game, and the file of a local game is not its own.
    const Match* match = findMatch();
    // Without a match the game counts as local.
    return !(match && match->playedOnline());
}

// Starts from a clean count for a new game. The subscriptions made here live in subs_ and end in
// onDisable, so enabling again does not double them.
void GameRecording::onEnable() {
    over_ = false;
    savedTurns_ = 0;
    if (GameRecorder* r = recorder.get()) {
        const MatchFacts facts = currentFacts();
        r->whiteName = facts.whiteName;
        r->blackName = facts.blackName;
        // The host-room opponent's name arrives once the game scene is up.
        if (Match* match = findMatch())
            subs_.add(match->onNameChanged.subscribe([this, match](int colour) {
                // The recorder is looked up again at each call, since it may be gone by the time a
                // name arrives.
                if (GameRecorder* rec = recorder.get())
                    (colour == Board::PAWN_IS_BLACK ? rec->blackName : rec->whiteName) =
                        match->facts().nameOf(colour);
            }));
        r->theme = theme;
        r->saveFolder = gamesFolder();
        subs_.add(r->onRecordChanged.subscribe([this] { recordChanged(); }));
        if (MasterPlayer* m = master.get())
            subs_.add(m->onGameSeed.subscribe([this](uint64_t seed) {
                // The seed goes into the record so that replay can hand it back to the computer
                // player through setGameSeed.
                if (GameRecorder* rec = recorder.get()) rec->seed = seed;
            }));
    }
    Board& board = matchBoard(*this);
    subs_.add(board.onGameOver.subscribe([this](int winner) { gameOver(winner); }));
    subs_.add(board.onPlayerSwitched.subscribe([this](int) { turnSwitched(); }));
}

void GameRecording::onDisable() {
    subs_.clear();
}

void GameRecording::start() {
    // The slot is emptied before the replay begins, so a later start does not resume the same save
    // again.
    if (std::optional<GameInProgress> saved = std::exchange(pendingResume(), std::nullopt))
        replay(*saved);
}

void GameRecording::gameOver(int winner) {
    GameRecorder* r = recorder.get();
    if (!r || !r->recording()) return;
    const Board& b = matchBoard(*this);
    if (winner == Board::PAWN_IS_BOTH) {
        // Only a draw both players accepted is announced as agreed; for another draw no reason is
        // passed on here.
        if (const GameController* c = controller.get())
            if (c->drawAccepted1 && c->drawAccepted2) r->expectEnd(EndReason::DrawAgreed);
    } else if (const IAReferee* ref = referee.get()) {
        // The referee ends a computer turn that ran over its time with the
        // same test, in the same frame.
        const int computer = static_cast<int>(b.nonHumanPlayer);
        // The expression ~computer & 3 is the other colour: 1 gives 2, and 2 gives 1. So this
        // holds only when the computer loses on its own turn with its time used up.
        if (computer != 0 && ref->turn == computer && b.currentPlayer == computer &&
            winner == (~computer & 3) && time().time() - ref->IATime > ref->IAMaxTime)
            r->expectEnd(EndReason::TimedOut);
    }
    if (local()) removeGameInProgress(inProgressFile());
    over_ = true;
}

void GameRecording::turnSwitched() {
    const GameRecorder* r = recorder.get();
    // The switch that sets the first player comes before any turn is recorded, so there is nothing
    // to save yet.
    if (!r || !r->recording() || over_ || replaying_ || !local() || r->record().turns.empty())
        return;
    if (saveGameInProgress(inProgressFile(), snapshot())) {
        // The count moves on only after a successful write, so it keeps matching what the file
        // holds.
        savedTurns_ = r->record().turns.size();
        Log::info("game in progress: saved after turn " + std::to_string(savedTurns_));
    }
}

// Turns taken back are no longer the game: the file must not bring them back
// if the game is closed before the next turn ends.
void GameRecording::recordChanged() {
    const GameRecorder* r = recorder.get();
    if (!r || !r->recording() || over_ || replaying_ || !local()) return;
    const std::size_t turns = r->record().turns.size();
    // Growth is left to turnSwitched. With 6 turns saved, a record of 7 returns here, while one
    // cut back to 4 goes on and replaces the file.
    if (turns >= savedTurns_) return;
    savedTurns_ = turns;
    if (turns == 0) {
        removeGameInProgress(inProgressFile());
    } else if (saveGameInProgress(inProgressFile(), snapshot())) {
        Log::info("game in progress: saved after taking back, " + std::to_string(turns) + " turns");
    }
}

void GameRecording::replay(const GameInProgress& saved) {
    Board& board = matchBoard(*this);
    const GameRecord& game = saved.game.game;
    Log::info("game in progress: resuming " + std::to_string(game.turns.size()) + " turns");
    // Holds replaying_ up for the whole function and lowers it on every way out, including the
    // early return on a refused step. The switches made below therefore do not write the file
    // again for each replayed turn.
    struct Replaying {
        bool& flag;
        explicit Replaying(bool& f) : flag(f) { flag = true; }
        ~Replaying() { flag = false; }
    } replaying(replaying_);
    // Set to the saved length, so that the first take-back after resuming is recognised as one.
    savedTurns_ = game.turns.size();
    board.reset();
    board.velaMasterPlayer = game.velaMaster;
    if (MasterPlayer* m = master.get(); m && saved.game.seed) m->setGameSeed(*saved.game.seed);
    if (GameRecorder* r = recorder.get()) r->continueFrom(saved.game.date);
    board.switchPlayer(game.firstPlayer);
    for (std::size_t t = 0; t < game.turns.size(); ++t) {
        const int player = game.playerOfTurn(t);
        // The first turn's player was set above. Later turns switch only if the board does not
        // already stand on the right player, which would otherwise hand the turn back.
        if (t > 0 && board.currentPlayer != player) board.switchPlayer();
        for (const Step& s : game.turns[t].steps) {
            if (const int code = board.move(s.fromCol, s.fromRow, s.toCol, s.toRow)) {
                Log::error("game in progress: the saved step " + writeTurn(Turn{{s}}) +
                           " is refused by the board (" + std::to_string(code) +
                           "); the game goes on from the turn before");
                // The steps accepted so far stay on the board, and the closing switch and log line
                // are skipped.
                return;
            }
            // A pending step was saved with its choice still open, so it is left for the player to
            // make; the check after the loop then keeps the turn from being handed over.
            if (board.isWaitingCapture && s.kind != CaptureKind::Pending) {
                const auto [col, row] = firstVictim(s);
                board.chooseCapture(col, row);
            }
        }
    }
    // Every saved turn was handed over: the save is written at the switch.
    if (!game.turns.empty() && !board.isWaitingCapture &&
        board.currentPlayer == game.playerOfTurn(game.turns.size() - 1))
        board.switchPlayer();
    Log::info(std::string("game in progress: resumed, ") + colourName(board.currentPlayer) +
              " to move; board " + boardLine(board));
}
