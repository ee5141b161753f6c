/*
 * Keeps a stored copy of each running match so that it can go on after a restart. The match
 * callbacks put the start and the steps into a backlog per match, under mutex_, and catchUp()
 * writes it out in order; what fails stays there for the next call. At startup restore() replays
 * the stored steps through the rules and either hands the match back to its zone, records the
 * result it had reached, or closes it as abandoned. Later steps of a restored match continue under
 * its stored id.
 */
#include "server/StoreObserver.h"

#include "engine/core/Log.h"
#include "rules/record/Notation.h"
#include "server/Server.h"

namespace gameserver {

namespace {
std::int64_t millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Shared by the live finish and by restore(). A winner other than 1 or 2 leaves end.winner at its
// default.
MatchOutcome outcomeOf(const Match& match) {
    MatchOutcome end;
    const int winner = match.result().winner;
    if (winner == 1) end.winner = Colour::White;
    if (winner == 2) end.winner = Colour::Black;
    end.how = std::string(matchEndName(match.end()));
    end.result = writeResult(match.result());
    end.record = match.recordText();
    end.finishedAtMs = unixNowMs();
    return end;
}
}  // namespace

// This text is stored with the match and read back by matchOptionsCodes() on restart, so the two
// must change together.
std::string matchOptionsText(MoveCodes codes) {
    return codes == MoveCodes::PresetRooms ? "codes=presetRooms" : "codes=hostRooms";
}

// For "codes=presetRooms" the part after the prefix, "presetRooms", is looked up. Text without the
// prefix gives nullopt, and replayMatch() then refuses the match.
std::optional<MoveCodes> matchOptionsCodes(const std::string& text) {
    const std::string prefix = "codes=";
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    return moveCodesNamed(text.substr(prefix.size()));
}

StoreObserver::StoreObserver(ServerStore& store) : store_(store), writer_(store) {}

// Returns true once nothing is owed, false if a write failed or the match is not known. An entry
// leaves the backlog only after its write succeeded: with the start and steps 0 and 1 owed, a
// failure at step 0 leaves both steps for the next call, still in order.
bool StoreObserver::catchUp(std::uint64_t match) {
    for (;;) {
        StoreOp op;
        {
            std::lock_guard lock(mutex_);
            auto it = matches_.find(match);
            if (it == matches_.end()) return false;
            Kept& kept = it->second;
            // The start goes first, since the steps refer to the match it creates.
            if (kept.unwrittenStart)
                op = CreateMatchOp{kept.id, *kept.unwrittenStart};
            else if (!kept.unwritten.empty())
                op = kept.unwritten.front();
            else
                return true;
        }
        // Written without the mutex, so a slow write does not hold up other matches.
        if (!writer_.write(std::move(op))) return false;
        // Calls for one match come one at a time (its room's lock): nothing
        // else took from the backlog meanwhile.
        std::lock_guard lock(mutex_);
        // Looked up again, because other matches may have changed matches_ while the mutex was
        // free.
        auto it = matches_.find(match);
        if (it == matches_.end()) return false;
        if (it->second.unwrittenStart)
            it->second.unwrittenStart.reset();
        else
            it->second.unwritten.pop_front();
    }
}

void StoreObserver::matchStarted(const MatchKey& key, const Match& match,
                                 const std::string& whiteName, const std::string& blackName) {
    // The id is fixed before anything is written, so steps can carry it even while the start is
    // still owed.
    const std::int64_t id = store_.newMatchId();
    MatchStart start{key.zone,
                     key.room,
                     whiteName,
                     blackName,
                     unixNowMs(),
                     millis(match.turnLimit()),
                     matchOptionsText(match.codes())};
    {
        std::lock_guard lock(mutex_);
        Kept& kept = matches_[key.match];
        // Clears whatever an earlier match may have left under this key.
        kept = {};
        kept.id = id;
        kept.unwrittenStart = std::move(start);
    }
    if (!catchUp(key.match))
        engine::Log::error("store: the match of " + key.zone + "/" + key.room +
                           " was not written; it is tried again with its next step");
}

void StoreObserver::stepAccepted(const MatchKey& key, const Match& match, int seat,
                                 const MoveRequest& request) {
    StoredStep step;
    step.by = seat == 2 ? Colour::Black : Colour::White;
    // The request's code goes into the first field of the move, which replayMatch() reads back as
    // s.move.turn.
    step.move = {request.code, request.fromCol, request.fromRow, request.toCol, request.toRow};
    step.atMs = unixNowMs();
    // Never below 0: with a limit of 30000 ms and a turn started 31000 ms ago, 0 is stored, not
    // -1000. Without a turn limit the field keeps its default.
    if (match.turnLimit().count() > 0)
        step.clockLeftMs = std::max<std::int64_t>(
            0,
            millis(match.turnLimit() - (std::chrono::steady_clock::now() - match.turnStartedAt())));
    {
        std::lock_guard lock(mutex_);
        auto it = matches_.find(key.match);
        if (it == matches_.end()) return;
        step.matchId = it->second.id;
        // Plies count from 0 and are numbered here, not when written, so a delayed write does not
        // shift them.
        step.ply = it->second.steps++;
        it->second.unwritten.push_back(step);
    }
    if (!catchUp(key.match))
        engine::Log::error("store: step " + std::to_string(step.ply) + " of " + key.zone + "/" +
                           key.room + " was not written; it is tried again with the next");
}

void StoreObserver::matchFinished(const MatchKey& key, const Match& match) {
    // The steps still owed first: the finished game counts them.
    catchUp(key.match);
    std::int64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        auto it = matches_.find(key.match);
        if (it == matches_.end()) return;
        // The id is copied out before the entry is erased, since the write below happens without
        // the mutex.
        id = it->second.id;
        matches_.erase(it);
    }
    if (!writer_.write(FinishMatchOp{id, outcomeOf(match)}))
        engine::Log::error("store: the result of " + key.zone + "/" + key.room +
                           " was not written");
}

std::unique_ptr<Match> replayMatch(const MatchInProgress& stored, std::string& error,
                                   std::unique_ptr<Match>* upTo) {
    const auto codes = matchOptionsCodes(stored.start.options);
    if (!codes) {
        error = "its options name no move codes (\"" + stored.start.options + "\")";
        return nullptr;
    }
    // One time is used for the start and all steps, so no turn time passes during the replay.
    const auto now = std::chrono::steady_clock::now();
    auto match = std::make_unique<Match>(*codes, kRestoredWhite, kRestoredBlack, now,
                                         std::chrono::milliseconds(stored.start.turnClockMs));
    for (const auto& s : stored.steps) {
        const MoveRequest request{s.move.turn, s.move.fromCol, s.move.fromRow, s.move.toCol,
                                  s.move.toRow};
        const auto verdict =
            match->play(s.by == Colour::Black ? kRestoredBlack : kRestoredWhite, request, now);
        if (!verdict.accepted) {
            error = "step " + std::to_string(s.ply) + " is refused: " + verdict.reason;
            if (upTo) *upTo = std::move(match);
            return nullptr;
        }
    }
    return match;
}

// Returns how many matches were handed back to their zones. Each stored match ends in one of three
// ways: finished, going on, or abandoned.
std::size_t StoreObserver::restore(Server& server, const std::vector<MatchInProgress>& matches) {
    std::size_t back = 0;
    for (const auto& stored : matches) {
        const std::string where = stored.start.zone + "/" + stored.start.room;
        std::string error;
        std::unique_ptr<Match> upTo;
        auto match = replayMatch(stored, error, &upTo);
        if (match && match->finished()) {
            // Its last step ended it and the server stopped before the result
            // was written: the result is the board's.
            writer_.write(FinishMatchOp{stored.id, outcomeOf(*match)});
            engine::Log::info("store: the match of " + where + " had ended; its result is kept");
            continue;
        }
        Zone* zone = server.zone(stored.start.zone);
        std::optional<MatchKey> key;
        if (match && !zone) error = "no zone " + stored.start.zone;
        if (match && zone) {
            // The match is moved away here even if the zone then refuses it, so it is replayed
            // below to have its record for the abandoned outcome.
            key = zone->restoreMatch(stored.start.room, std::move(match), stored.start.white,
                                     stored.start.black, error);
            if (!key) {
                std::string ignored;
                match = replayMatch(stored, ignored);
            }
        }
        if (key) {
            std::lock_guard lock(mutex_);
            Kept& kept = matches_[key->match];
            kept.id = stored.id;
            // The next step takes the ply after the stored ones: with 12 steps stored (0 to 11) it
            // becomes 12. Nothing is owed, as these came from the store.
            kept.steps = static_cast<std::int64_t>(stored.steps.size());
            ++back;
            continue;
        }
        engine::Log::warning("store: the match of " + where + " cannot go on (" + error +
                             "); kept as abandoned");
        MatchOutcome end;
        end.how = std::string(matchEndName(gameserver::MatchEnd::Abandoned));
        end.result = "draw";
        // If the replay stopped at a refused step, the record covers the steps before it; with
        // unreadable options there is no match and the record stays empty.
        if (!match) match = std::move(upTo);
        end.record = match ? match->recordText() : std::string();
        end.finishedAtMs = unixNowMs();
        writer_.write(FinishMatchOp{stored.id, std::move(end)});
    }
    return back;
}

}  // namespace gameserver
