/*
 * Turns two character specs into players, seats them in one match and runs engine frames until the
 * game is won or a draw bound is reached. The scene is built in a fixed order: match, recorder,
 * opening, characters, referee, then the first frame, which wakes the AIManager's characters.
 * Board callbacks count turns and captures and note the winner, while the loop adds the draw
 * bounds. Board and settings are shared instances, so one game must finish before the next begins.
 */
#include "ai/arena/ArenaGame.h"

#include <cstdio>

#include "ai/AIManager.h"
#include "ai/IAPolitic.h"
#include "ai/IAReferee.h"
#include "ai/IASearch.h"
#include "ai/master/MasterPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "rules/record/GameRecorder.h"

// Reads a spec from its end: the part after '@' is cut first, then the part after '~', and the
// rest must be a name, with an optional "/strength" for the master. A '~' placed after the '@' is
// therefore refused as trailing text of the weights.
std::optional<ArenaCharacter> arenaCharacter(const std::string& fullName) {
    const std::string master(MasterPlayer::kName);
    std::string entry = fullName;
    std::optional<MasterWeights> weights;
    if (const size_t at = entry.find('@'); at != std::string::npos) {
        MasterWeights w;
        char extra = 0;
        // The final %c matches only when something follows the fifth number, so a result of 5
        // means nothing is left over: "@1,2,3,4,5" gives 5, "@1,2,3,4,5x" gives 6 and "@1,2,3"
        // gives 3.
        if (std::sscanf(entry.c_str() + at + 1, "%d,%d,%d,%d,%d%c", &w.pawn, &w.threat, &w.exposed,
                        &w.mobility, &w.centre, &extra) != 5)
            return std::nullopt;
        weights = w;
        entry.resize(at);
    }
    // "~plain" or "~NOE": null windows and the ordering by evaluation on (1)
    // or off (0), and the number of chain extensions.
    MasterStyle style;
    bool styled = false;
    if (const size_t tilde = entry.find('~'); tilde != std::string::npos) {
        const std::string named = entry.substr(tilde + 1);
        if (named == "plain") {
            style = MasterStyle::plain();
        } else if (named.size() == 3 && (named[0] == '0' || named[0] == '1') &&
                   (named[1] == '0' || named[1] == '1') && named[2] >= '0' && named[2] <= '9') {
            style = {named[0] == '1', named[1] == '1', named[2] - '0'};
        } else {
            return std::nullopt;
        }
        styled = true;
        entry.resize(tilde);
    }
    if (entry == master) return ArenaCharacter{master, MasterStrength::Strong, weights, style};
    if (entry.rfind(master + "/", 0) == 0) {
        const auto s = masterStrengthNamed(entry.substr(master.size() + 1));
        if (!s) return std::nullopt;
        return ArenaCharacter{master, *s, weights, style};
    }
    // Weights and style apply to the master alone; on another name they make the whole spec
    // invalid instead of being dropped silently.
    if (weights || styled) return std::nullopt;
    for (auto n : AICharacters::kNames)
        if (n == entry) return ArenaCharacter{entry, std::nullopt, std::nullopt, {}};
    return std::nullopt;
}

ArenaGameResult playArenaGame(const std::string& whiteSpec, const std::string& blackSpec,
                              const ArenaRules& rules) {
    ArenaGameResult result;
    const std::optional<ArenaCharacter> whiteChar = arenaCharacter(whiteSpec);
    const std::optional<ArenaCharacter> blackChar = arenaCharacter(blackSpec);
    const std::string white = whiteChar ? whiteChar->name : whiteSpec;
    const std::string black = blackChar ? blackChar->name : blackSpec;
    Board4& board = Board4::getInstance();
    board.nonHumanPlayer = 0;
    board.velaMasterPlayer = 0;

    engine::Settings& settings = engine::Settings::instance();
    settings.setString("nameJWhite", white);
    settings.setString("nameJBlack", black);
    settings.setInt("isOnline", 0);

    engine::Engine eng;
    eng.time().setMaximumDeltaTime(rules.frameSeconds);

    bool over = false;
    int lastCaptureTurn = 0;
    auto onTurn = board.onPlayerSwitched.subscribe([&](int) { ++result.turns; });
    auto onTaken = board.onPawnTaken.subscribe([&](int, int) {
        ++result.captures;
        lastCaptureTurn = result.turns;
    });
    // The arena's match: the computer at both seats, on the game's board.
    MatchFacts facts;
    facts.kind = MatchKind::AgainstComputer;
    facts.whiteName = white;
    facts.blackName = black;
    facts.computer = {whiteChar.has_value(), blackChar.has_value()};
    engine::GameObject::create("Match").addComponent<MatchOwner>(
        [facts, &board] { return Match(facts, board); });
    engine::GameObject& recording = engine::GameObject::create("Recorder");
    GameRecorder& recorder = recording.addComponent<GameRecorder>();
    if (rules.opening) {
        // Played before anyone listens but the recorder, so no character
        // thinks about a turn of the book; the game goes on at its third turn.
        board.reset();
        // White's first turn is handed over here and later ones by the loop, so a two-turn book
        // adds two to result.turns, whose counter is already subscribed.
        board.switchPlayer(Board::PAWN_IS_WHITE);
        for (std::size_t t = 0; t < rules.opening->turns.size(); ++t) {
            if (t > 0) board.switchPlayer();
            for (const Step& s : rules.opening->turns[t].steps) {
                if (board.move(s.fromCol, s.fromRow, s.toCol, s.toRow) != 0) {
                    std::fprintf(stderr,
                                 "quillon-arena: the board refuses a step of the opening\n");
                    break;
                }
                if (board.isWaitingCapture && s.kind != CaptureKind::Pending) {
                    // The book's choice is made by naming a point: the one beyond the destination
                    // for an approach, the one behind the origin for a withdrawal. From (3,2) to
                    // (4,2) the offset is (1,0), which names (5,2) or (2,2).
                    const uint8_t d =
                        Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
                    const Vector2 next = Board::computeInverseDirection(0, 0, d);
                    const int dc = static_cast<int>(next.x), dr = static_cast<int>(next.y);
                    if (s.kind == CaptureKind::Approach)
                        board.chooseCapture(s.toCol + dc, s.toRow + dr);
                    else
                        board.chooseCapture(s.fromCol - dc, s.fromRow - dr);
                }
            }
        }
    }

    engine::GameObject& manager = engine::GameObject::create("AIManager");
    AICharacters::addTo(manager);
    if (rules.mixed) {
        auto* mixed = manager.findChild("Mixed(AI)")->getComponent<MixedIAPolitic>();
        mixed->myTerritoryCoeff = rules.mixed->myTerritoryCoeff;
        mixed->opponentTerritory = rules.mixed->opponentTerritory;
        mixed->myInDangerCoeff = rules.mixed->myInDangerCoeff;
        mixed->opponentInDangerCoeff = rules.mixed->opponentInDangerCoeff;
        mixed->myCountCoeff = rules.mixed->myCountCoeff;
        mixed->opponentCountCoeff = rules.mixed->opponentCountCoeff;
    }
    manager.addComponent<AIManager>();
    engine::GameObject::create("Referee").addComponent<IAReferee>();

    // Each Master(AI) side gets an object of its own, woken here: both sides
    // may be Master(AI) at different strengths.
    std::vector<MasterPlayer*> masters;
    engine::GameObject& masterParent = engine::GameObject::create("Masters");
    for (const auto& [character, colour] :
         {std::pair{whiteChar, uint8_t(1)}, std::pair{blackChar, uint8_t(2)}}) {
        if (!character || !character->master) continue;
        engine::GameObject& o = MasterCharacter::add(masterParent, *character->master);
        MasterPlayer* m = o.getComponent<MasterPlayer>();
        // Colour, limits, weights and style are all in place before setActive lets the character
        // run.
        m->IAColor = colour;
        m->useEndgames = rules.masterEndgames;
        m->nodesOverride = rules.masterNodes;
        m->timeCap = rules.masterTimeCap.count() > 0 ? rules.masterTimeCap
                                                     : std::chrono::milliseconds(3600 * 1000);
        if (rules.masterWeights) m->weights = *rules.masterWeights;
        // Written after the rules' weights so that those in a character's own spec win, which lets
        // the two sides differ.
        if (character->weights) m->weights = *character->weights;
        m->style = character->style;
        o.setActive(true);
        masters.push_back(m);
    }

    auto onOver = board.onGameOver.subscribe([&](int winner) {
        // The referee announces the winner again after later updates while a colour has no pawns,
        // so only the first announcement counts.
        if (over) return;
        over = true;
        result.winner = winner;
        const int w = board.countPawn(1), b = board.countPawn(2);
        // Pawn counts are tested first, since a side with no pawns has no move either. An IAPlayer
        // without a path calls endGame before it passes the turn, so currentPlayer is still the
        // side that gave up.
        if (w == 0 || b == 0)
            result.end = ArenaGameResult::End::AllPawnsTaken;
        else if (IASearch::hasAnyMove(board.getBoard(), board.currentPlayer))
            result.end = ArenaGameResult::End::MovesInHand;
        else
            result.end = ArenaGameResult::End::NoMoveLeft;
    });

    // The scene's first frame wakes the characters; then the game starts as
    // the game starter does it: reset, and white moves first (or, after the
    // book's two turns, black hands the turn over).
    eng.runFrame(rules.frameSeconds);
    // With a book, a reset here would wipe out the position just played.
    if (!rules.opening) board.reset();
    if (rules.masterSeed)
        for (MasterPlayer* m : masters) m->setGameSeed(*rules.masterSeed);
    if (rules.opening)
        board.switchPlayer();
    else
        board.switchPlayer(1);

    while (!over) {
        eng.runFrame(rules.frameSeconds);
        for (MasterPlayer* m : masters) m->waitForThought();
        // Tested before the bounds, so a win in the same frame as the last permitted turn stays a
        // win.
        if (over) break;
        // With the last capture in turn 12 and a bound of 40, the draw falls at turn 52. Winner 3
        // stands for a draw.
        if (result.turns - lastCaptureTurn >= rules.quietTurnsForDraw) {
            result.winner = 3;
            result.end = ArenaGameResult::End::QuietBound;
            break;
        }
        if (result.turns >= rules.maxTurns) {
            result.winner = 3;
            result.end = ArenaGameResult::End::TurnBound;
            break;
        }
    }
    // The recorder belongs to the world, so its text is taken before clear() removes it.
    result.moves = recorder.moveText();
    // The callbacks refer to locals of this call while the board lives on; dropping them before
    // the teardown keeps anything it raises out of the result.
    onOver.reset();
    onTurn.reset();
    onTaken.reset();
    eng.world().clear();
    // IAPlayer::start leaves its colour in the shared board, and the next game must not inherit
    // it.
    board.nonHumanPlayer = 0;
    board.reset();
    return result;
}

const char* endName(ArenaGameResult::End end) {
    switch (end) {
        case ArenaGameResult::End::AllPawnsTaken:
            return "all pawns taken";
        case ArenaGameResult::End::NoMoveLeft:
            return "forfeit without a move";
        case ArenaGameResult::End::MovesInHand:
            return "forfeit or time-out with moves in hand";
        case ArenaGameResult::End::QuietBound:
            return "draw: turns without capture";
        case ArenaGameResult::End::TurnBound:
            return "draw: turn limit";
    }
    // Reached only by a value outside the enumerators. Having no default label lets compilers warn
    // when a new ending is added without a text.
    return "?";
}
