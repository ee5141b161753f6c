#include "server/StoreObserver.h"

#include "engine/core/Log.h"
#include "rules/record/Notation.h"

namespace gameserver {

namespace {
std::int64_t millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}
}  // namespace

std::string matchOptionsText(MoveCodes codes) {
    return codes == MoveCodes::PresetRooms ? "codes=presetRooms" : "codes=hostRooms";
}

std::optional<MoveCodes> matchOptionsCodes(const std::string& text) {
    const std::string prefix = "codes=";
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    return moveCodesNamed(text.substr(prefix.size()));
}

StoreObserver::StoreObserver(ServerStore& store) : store_(store), writer_(store) {}

void StoreObserver::matchStarted(const MatchKey& key, const Match& match,
                                 const std::string& whiteName, const std::string& blackName) {
    const std::int64_t id = store_.newMatchId();
    {
        std::lock_guard lock(mutex_);
        matches_[key.match] = {id, 0};
    }
    MatchStart start{key.zone,
                     key.room,
                     whiteName,
                     blackName,
                     unixNowMs(),
                     millis(match.turnLimit()),
                     matchOptionsText(match.codes())};
    if (!writer_.write(CreateMatchOp{id, std::move(start)}))
        engine::Log::error("store: the match of " + key.zone + "/" + key.room +
                           " was not written; it will not outlive a restart");
}

void StoreObserver::stepAccepted(const MatchKey& key, const Match& match, int seat,
                                 const MoveRequest& request) {
    StoredStep step;
    {
        std::lock_guard lock(mutex_);
        auto it = matches_.find(key.match);
        if (it == matches_.end()) return;  // its start could not be written
        step.matchId = it->second.id;
        step.ply = it->second.steps++;
    }
    step.by = seat == 2 ? Colour::Black : Colour::White;
    step.move = {request.code, request.fromCol, request.fromRow, request.toCol, request.toRow};
    step.atMs = unixNowMs();
    if (match.turnLimit().count() > 0)
        step.clockLeftMs = std::max<std::int64_t>(
            0,
            millis(match.turnLimit() - (std::chrono::steady_clock::now() - match.turnStartedAt())));
    if (!writer_.write(step))
        engine::Log::error("store: step " + std::to_string(step.ply) + " of " + key.zone + "/" +
                           key.room + " was not written");
}

void StoreObserver::matchFinished(const MatchKey& key, const Match& match) {
    std::int64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = matches_.find(key.match);
        if (it == matches_.end()) return;
        id = it->second.id;
        matches_.erase(it);
    }
    MatchOutcome end;
    const int winner = match.result().winner;
    if (winner == 1) end.winner = Colour::White;
    if (winner == 2) end.winner = Colour::Black;
    end.how = std::string(matchEndName(match.end()));
    end.result = writeResult(match.result());
    end.record = match.recordText();
    end.finishedAtMs = unixNowMs();
    if (!writer_.write(FinishMatchOp{id, std::move(end)}))
        engine::Log::error("store: the result of " + key.zone + "/" + key.room +
                           " was not written");
}

void StoreObserver::adopt(std::uint64_t runMatch, std::int64_t storeId, std::int64_t steps) {
    std::lock_guard lock(mutex_);
    matches_[runMatch] = {storeId, steps};
}

}  // namespace gameserver
