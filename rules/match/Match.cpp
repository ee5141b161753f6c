#include "rules/match/Match.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board.h"
#include "rules/board/Board4.h"

const char* matchKindName(MatchKind kind) {
    switch (kind) {
        case MatchKind::TwoPeople:
            return "two people";
        case MatchKind::AgainstComputer:
            return "against the computer";
        case MatchKind::Online:
            return "online";
    }
    return "?";
}

const char* seatKindName(SeatKind kind) {
    switch (kind) {
        case SeatKind::Person:
            return "person";
        case SeatKind::Computer:
            return "computer";
        case SeatKind::Remote:
            return "remote";
    }
    return "?";
}

namespace {

MatchKind localKind(const MatchFacts& f) {
    return f.computer[0] || f.computer[1] ? MatchKind::AgainstComputer : MatchKind::TwoPeople;
}

int index(int colour) {
    return colour == Board::PAWN_IS_BLACK ? 1 : 0;
}

// The match's keys as stored, untyped: the only place that reads them.
struct Stored {
    std::string white, black, theme, vela;
    int first = 0, games = 1, online = 0;
};

Stored readStored(const engine::Settings& s) {
    Stored v;
    v.white = s.getString(MatchFacts::kWhiteKey);
    v.black = s.getString(MatchFacts::kBlackKey);
    v.first = s.getInt(MatchFacts::kFirstKey);
    v.theme = s.getString(MatchFacts::kThemeKey);
    v.vela = s.getString(MatchFacts::kVelaKey);
    v.games = s.getInt(MatchFacts::kSeriesKey, 1);
    v.online = s.getInt(MatchFacts::kOnlineKey);
    return v;
}

// The facts the stored keys give as they are, the kind aside.
MatchFacts namedFacts(const Stored& v) {
    MatchFacts f;
    f.whiteName = v.white;
    f.blackName = v.black;
    f.firstPlayer = v.first;
    f.theme = v.theme;
    f.vela = v.vela;
    f.gamesInSeries = v.games;
    return f;
}

}  // namespace

MatchFacts Match::readFacts(const engine::Settings& s, const ComputerName& isComputer) {
    const Stored v = readStored(s);
    MatchFacts f = namedFacts(v);
    const int online = v.online;
    if (online != 0 && online != 1)
        engine::Log::warning(std::string("Match: stored \"") + MatchFacts::kOnlineKey + "\" is " +
                             std::to_string(online) +
                             ", neither 0 nor 1: the game is played on this device");
    if (online == 1) {
        // The other side is a person on another device, whatever its name.
        f.kind = MatchKind::Online;
        return f;
    }
    if (isComputer) {
        f.computer[0] = isComputer(f.whiteName);
        f.computer[1] = isComputer(f.blackName);
    }
    f.kind = localKind(f);
    return f;
}

Match Match::fromSettings(const engine::Settings& settings, const ComputerName& isComputer,
                          Board& board) {
    Match m(readFacts(settings, isComputer), board);
    m.read_ = m.facts_;
    engine::Log::info(std::string("Match: ") + matchKindName(m.kind()) + ", white " +
                      seatKindName(m.seat(Board::PAWN_IS_WHITE).kind()) + " \"" +
                      m.facts().whiteName + "\", black " +
                      seatKindName(m.seat(Board::PAWN_IS_BLACK).kind()) + " \"" +
                      m.facts().blackName + "\"");
    return m;
}

Match::Match(MatchFacts facts, Board& board)
    : facts_(std::move(facts)), playedOnline_(facts_.online()), board_(&board) {
    if (facts_.online()) facts_.computer = {false, false};
    for (int i = 0; i < 2; ++i) {
        const int colour = i + 1;
        const std::string& name = facts_.nameOf(colour);
        if (facts_.computer[i])
            local_[i] = std::make_unique<ComputerSeat>(colour, name);
        else
            local_[i] = std::make_unique<PersonSeat>(colour, name);
        remote_[i] = std::make_unique<RemoteSeat>(colour, name);
    }
}

const Seat& Match::seat(int colour) const {
    const int i = index(colour);
    // Online, the room gives the peer its colour as the game opens.
    if (online() && board_->nonHumanPlayer == i + 1) return *remote_[i];
    return *local_[i];
}

void Match::leaveOnline() {
    if (!online()) return;
    facts_.kind = localKind(facts_);
}

void Match::setName(int colour, std::string name) {
    const int i = index(colour);
    std::string& fact = i == 1 ? facts_.blackName : facts_.whiteName;
    if (fact == name) return;
    // Stored by whoever named it: not a change of the match's to write back.
    if (read_) (i == 1 ? read_->blackName : read_->whiteName) = name;
    fact = std::move(name);
    local_[i]->name_ = fact;
    remote_[i]->name_ = fact;
    onNameChanged(i + 1);
}

void Match::setVela(std::string registration) {
    if (read_) read_->vela = registration;  // stored by whoever registered it
    facts_.vela = std::move(registration);
}

bool Match::writeTo(engine::Settings& s) const {
    const Stored v = readStored(s);
    // A fact the match has kept as it was read is left to whoever stored a
    // newer value since (the vela registered at the end dialog, the
    // opponent named by the host-room lobby): only the match's own changes
    // go back. A match made from facts, not read, compares with the store.
    const MatchFacts* was = read_ ? &*read_ : nullptr;
    bool wrote = false;
    auto text = [&](const char* key, const std::string& stored, const std::string& value,
                    const std::string* read) {
        if ((read && *read == value) || stored == value) return;
        s.setString(key, value);
        wrote = true;
    };
    auto number = [&](const char* key, int stored, int value, const int* read) {
        if ((read && *read == value) || stored == value) return;
        s.setInt(key, value);
        wrote = true;
    };
    text(MatchFacts::kWhiteKey, v.white, facts_.whiteName, was ? &was->whiteName : nullptr);
    text(MatchFacts::kBlackKey, v.black, facts_.blackName, was ? &was->blackName : nullptr);
    number(MatchFacts::kFirstKey, v.first, facts_.firstPlayer, was ? &was->firstPlayer : nullptr);
    text(MatchFacts::kThemeKey, v.theme, facts_.theme, was ? &was->theme : nullptr);
    text(MatchFacts::kVelaKey, v.vela, facts_.vela, was ? &was->vela : nullptr);
    number(MatchFacts::kSeriesKey, v.games, facts_.gamesInSeries,
           was ? &was->gamesInSeries : nullptr);
    // Any stored value but 1 reads as a game on this device: only the kind
    // changing across that line is written.
    if ((!was || was->online() != online()) && (v.online == 1) != online()) {
        s.setInt(MatchFacts::kOnlineKey, online() ? 1 : 0);
        wrote = true;
    }
    return wrote;
}

Match& MatchOwner::match() {
    if (!match_) {
        if (make) {
            match_.emplace(make());
        } else {
            // A builder's mistake; a match of two people on a board of its
            // own keeps the scene playable rather than touching the game's.
            engine::Log::error("MatchOwner on " + name() +
                               ": no maker; two people on a spare board");
            spare_ = std::make_unique<Board>();
            match_.emplace(MatchFacts{}, *spare_);
        }
    }
    return *match_;
}

namespace {

std::vector<MatchOwner*>& liveOwners() {
    static std::vector<MatchOwner*> owners;
    return owners;
}

}  // namespace

MatchOwner::~MatchOwner() {
    forget();
}

const std::vector<MatchOwner*>& MatchOwner::live() {
    return liveOwners();
}

void MatchOwner::onEnable() {
    forget();
    liveOwners().push_back(this);
}

void MatchOwner::onDisable() {
    forget();
}

void MatchOwner::forget() {
    std::vector<MatchOwner*>& owners = liveOwners();
    owners.erase(std::remove(owners.begin(), owners.end(), this), owners.end());
}

std::unique_ptr<engine::Component> MatchOwner::clone() const {
    return std::make_unique<MatchOwner>(*this);
}

Board& matchBoard(const engine::Component& c) {
    if (c.attached())
        if (MatchOwner* owner = c.gameObject().getComponentInParent<MatchOwner>())
            return owner->match().board();
    return Board4::getInstance();
}

MatchFacts currentFacts() {
    if (const Match* m = findMatch()) return m->facts();
    const Stored v = readStored(engine::Settings::instance());
    MatchFacts f = namedFacts(v);
    f.kind = v.online == 1 ? MatchKind::Online : MatchKind::TwoPeople;
    return f;
}

Match* findMatch() {
    const std::vector<MatchOwner*>& owners = MatchOwner::live();
    return owners.empty() ? nullptr : &owners.front()->match();
}
