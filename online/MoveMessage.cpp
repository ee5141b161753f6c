#include "online/MoveMessage.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "engine/core/Log.h"
#include "gameserver/protocol/MoveCodes.h"
#include "rules/match/Match.h"

namespace MoveMessages {

namespace {
constexpr const char* kTurn = gameserver::kMoveCodeVariable;
constexpr const char* kFromCol = gameserver::kMoveFromColVariable;
constexpr const char* kFromRow = gameserver::kMoveFromRowVariable;
constexpr const char* kColAt = gameserver::kMoveToColVariable;
constexpr const char* kRowAt = gameserver::kMoveToRowVariable;
}  // namespace

gameserver::VarList toVariables(const MoveMessage& m) {
    return {{kTurn, m.turn},
            {kFromCol, m.fromCol},
            {kFromRow, m.fromRow},
            {kColAt, m.toCol},
            {kRowAt, m.toRow}};
}

std::optional<MoveMessage> read(const gameserver::User& user) {
    const auto turn = user.variable(kTurn);
    const auto fromRow = user.variable(kFromRow);
    const auto fromCol = user.variable(kFromCol);
    const auto rowAt = user.variable(kRowAt);
    const auto colAt = user.variable(kColAt);
    if (!turn || !fromRow || !fromCol || !rowAt || !colAt) return std::nullopt;
    // Positional, in the struct's order: column before row. All five are integers, so a swapped
    // pair would still compile.
    return MoveMessage{*turn, *fromCol, *fromRow, *colAt, *rowAt};
}

bool logTiming = false;

void logTimingOf(const char* what, const MoveMessage& message) {
    if (!logTiming) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Whose turn the message belongs to on this board. A message played on
    // the remote side's turn is the peer's live play; one sent on it, or
    // played on the local side's, would be a step going back to its player.
    // An end of turn is sent once the turn has passed: it belongs to the
    // side that had it. Messages are sent and played in a match only.
    const Match* match = findMatch();
    const char* turn = "none";
    if (match) {
        const Board& board = match->board();
        int side = board.currentPlayer;
        if (std::string_view(what) == "sent" &&
            message.turn == gameserver::wireValue(gameserver::MoveCode::EndOfTurn))
            side = ~side & 3;
        turn = side == board.nonHumanPlayer ? "remote" : "local";
    }
    engine::Log::info(std::string("Move timing ") + what + " " + std::to_string(message.turn) +
                      " " + std::to_string(us) + " " + turn);
}

std::string describe(const MoveMessage& m) {
    // Prints row first, though the struct stores column first: fromCol 2, fromRow 5, toCol 3,
    // toRow 4 gives "from (5, 2) to (4, 3)".
    return "from (" + std::to_string(m.fromRow) + ", " + std::to_string(m.fromCol) + ") to (" +
           std::to_string(m.toRow) + ", " + std::to_string(m.toCol) + ")";
}

bool send(gameserver::Client* client, const MoveMessage& message) {
    const Match* match = findMatch();
    if (!match || !match->online()) return false;
    if (!client) {
        engine::Log::warning("Move " + std::to_string(message.turn) + " not sent: no connection");
        return false;
    }
    engine::Log::info("Send move " + std::to_string(message.turn) + " " + describe(message));
    client->setUserVariables(toVariables(message));
    logTimingOf("sent", message);
    return true;
}

bool fromGamePartner(const gameserver::Client& client, const gameserver::UserPtr& sender) {
    if (!sender || sender == client.mySelf()) return false;
    const std::vector<gameserver::RoomPtr> joined = client.joinedRooms();
    // The empty test must come first, since front() needs an element. Only the first joined room
    // counts.
    if (joined.empty() || !joined.front()->isGame()) return false;
    const auto& users = joined.front()->userList();
    return std::find(users.begin(), users.end(), sender) != users.end();
}

}  // namespace MoveMessages
