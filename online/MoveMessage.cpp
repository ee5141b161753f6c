#include "online/MoveMessage.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

namespace MoveMessages {

namespace {
constexpr const char* kTurn = "turn";
constexpr const char* kFromCol = "fromcol";
constexpr const char* kFromRow = "fromrow";
constexpr const char* kColAt = "colAt";
constexpr const char* kRowAt = "rowAt";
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
    return MoveMessage{*turn, *fromCol, *fromRow, *colAt, *rowAt};
}

std::string describe(const MoveMessage& m) {
    return "from (" + std::to_string(m.fromRow) + ", " + std::to_string(m.fromCol) + ") to (" +
           std::to_string(m.toRow) + ", " + std::to_string(m.toCol) + ")";
}

bool send(gameserver::Client* client, const MoveMessage& message) {
    if (engine::Settings::instance().getInt("isOnline") != 1) return false;
    if (!client) {
        engine::Log::warning("Move " + std::to_string(message.turn) + " not sent: no connection");
        return false;
    }
    engine::Log::info("Send move " + std::to_string(message.turn) + " " + describe(message));
    client->setUserVariables(toVariables(message));
    return true;
}

bool fromGamePartner(const gameserver::Client& client, const gameserver::UserPtr& sender) {
    if (!sender || sender == client.mySelf()) return false;
    const std::vector<gameserver::RoomPtr> joined = client.joinedRooms();
    if (joined.empty() || !joined.front()->isGame()) return false;
    const auto& users = joined.front()->userList();
    return std::find(users.begin(), users.end(), sender) != users.end();
}

}  // namespace MoveMessages
