#pragma once
// The match being played: the board, the facts the set-up stored for it (who
// plays, the colours, the theme, the vela registration, the series) and one
// seat per colour. The game scene owns one (MatchOwner, on its canvas);
// components ask it rather than the stored settings or a name's spelling.
//
// A match is made once, when its scene wakes (Match::fromSettings). Reading
// the store leaves it untouched; writeTo() puts back only the facts that
// differ from what is stored, under the keys they came from, so a match
// written back unchanged leaves the stored file as it was.
//
// Seats: a person on this device (the pointer and the keys play the side), a
// computer character or "Master(AI)" (its turn driver plays here), or the
// remote player of an online game (the peer's steps arrive through the online
// connection). In an online match the remote colour is the one the room gave
// the peer (the board's nonHumanPlayer, set as the game opens), so the seats
// follow the board rather than being fixed when the match is made.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "rules/board/Board.h"

namespace engine {
class Settings;
}

enum class MatchKind { TwoPeople, AgainstComputer, Online };
enum class SeatKind { Person, Computer, Remote };

const char* matchKindName(MatchKind kind);
const char* seatKindName(SeatKind kind);

class Seat {
public:
    virtual ~Seat() = default;
    virtual SeatKind kind() const = 0;
    // This device's pointer, touch and keys play the side.
    virtual bool takesInput() const = 0;
    // The side's steps are made on this device (by a person or a computer),
    // so they are the ones an online game sends to the peer.
    virtual bool playsHere() const = 0;

    int colour() const { return colour_; }  // Board::PAWN_IS_WHITE or PAWN_IS_BLACK
    const std::string& name() const { return name_; }

protected:
    Seat(int colour, std::string name) : colour_(colour), name_(std::move(name)) {}

private:
    friend class Match;  // a name that arrives during the match (Match::setName)
    int colour_;
    std::string name_;
};

class PersonSeat final : public Seat {
public:
    PersonSeat(int colour, std::string name) : Seat(colour, std::move(name)) {}
    SeatKind kind() const override { return SeatKind::Person; }
    bool takesInput() const override { return true; }
    bool playsHere() const override { return true; }
};

// A computer character; its name is the character's exact name, the one its
// object carries under the game's AIManager (or "Master(AI)").
class ComputerSeat final : public Seat {
public:
    ComputerSeat(int colour, std::string name) : Seat(colour, std::move(name)) {}
    SeatKind kind() const override { return SeatKind::Computer; }
    bool takesInput() const override { return false; }
    bool playsHere() const override { return true; }
    const std::string& character() const { return name(); }
};

class RemoteSeat final : public Seat {
public:
    RemoteSeat(int colour, std::string name) : Seat(colour, std::move(name)) {}
    SeatKind kind() const override { return SeatKind::Remote; }
    bool takesInput() const override { return false; }
    bool playsHere() const override { return false; }
};

// What the stored settings say of the match, typed. The keys are the ones the
// set-up and the lobbies write.
struct MatchFacts {
    static constexpr const char* kOnlineKey = "isOnline";
    static constexpr const char* kWhiteKey = "nameJWhite";
    static constexpr const char* kBlackKey = "nameJBlack";
    static constexpr const char* kFirstKey = "playerMain";
    static constexpr const char* kThemeKey = "miniName";
    static constexpr const char* kVelaKey = "velaActive";
    static constexpr const char* kSeriesKey = "NbManches";

    MatchKind kind = MatchKind::TwoPeople;
    std::string whiteName;
    std::string blackName;
    // A computer plays that colour (index 0 white, 1 black); never online.
    std::array<bool, 2> computer{false, false};
    int firstPlayer = 0;    // "playerMain": who opens and, for the vela, the main player
    std::string theme;      // "miniName"
    std::string vela;       // "velaActive": the vela registration
    int gamesInSeries = 1;  // "NbManches"

    bool online() const { return kind == MatchKind::Online; }
    const std::string& nameOf(int colour) const { return colour == 2 ? blackName : whiteName; }
    bool operator==(const MatchFacts&) const = default;
};

class Match {
public:
    // Whether a stored player name is one the computer plays: the set-up's
    // own reading of its names, given by whoever makes the match.
    using ComputerName = std::function<bool(std::string_view)>;

    // The one reading of the stored settings for a match. A stored "isOnline"
    // other than 0 or 1 is logged and read as a game on this device.
    static MatchFacts readFacts(const engine::Settings& settings, const ComputerName& isComputer);
    static Match fromSettings(const engine::Settings& settings, const ComputerName& isComputer,
                              Board& board);

    Match(MatchFacts facts, Board& board);
    Match(Match&&) noexcept = default;
    Match& operator=(Match&&) noexcept = default;

    // Writes the facts that differ from the stored ones; false when nothing
    // needed writing. A match read from the settings writes only the facts it
    // changed since: a newer value someone else stored meanwhile stays.
    // Saving is the caller's choice.
    bool writeTo(engine::Settings& settings) const;

    const MatchFacts& facts() const { return facts_; }
    MatchKind kind() const { return facts_.kind; }
    bool online() const { return facts_.online(); }
    // Made as an online match, even after leaving online play since: the
    // game it holds was played with the peer.
    bool playedOnline() const { return playedOnline_; }
    // No computer and no remote player: both colours are played here by people.
    bool twoPeople() const { return facts_.kind == MatchKind::TwoPeople; }
    Board& board() const { return *board_; }

    // The seat of a colour (Board::PAWN_IS_WHITE or PAWN_IS_BLACK; anything
    // else is white's).
    const Seat& seat(int colour) const;

    // The match is played on the scene of this theme, whatever the store
    // names (a scene started without the set-up).
    void playedOn(std::string theme) { facts_.theme = std::move(theme); }

    // The online game ended on this device (the lobby was rejoined): the
    // match is played on no further, and is no longer online.
    void leaveOnline();

    // Facts that change while the match is played, told by whoever writes
    // their stored key (the host-room lobby when the opponent arrives, the
    // vela dialog), so the match and the store agree. The seats follow.
    void setName(int colour, std::string name);
    void setVela(std::string registration);
    // After setName changed a name: its colour.
    engine::OwnedEvent<Match, int> onNameChanged;

private:
    MatchFacts facts_;
    std::optional<MatchFacts> read_;  // as fromSettings read them
    bool playedOnline_ = false;
    Board* board_;
    std::array<std::unique_ptr<Seat>, 2> local_;   // what plays each colour here
    std::array<std::unique_ptr<Seat>, 2> remote_;  // online: the peer's seat per colour
};

// The scene's match: made when the scene wakes, by the maker the scene's
// builder gave, or at the first question asked before that.
class MatchOwner final : public engine::Component {
public:
    std::function<Match()> make;

    MatchOwner() = default;
    explicit MatchOwner(std::function<Match()> maker) : make(std::move(maker)) {}
    // A copy takes the maker and makes its own match when it wakes.
    MatchOwner(const MatchOwner& other) : engine::Component(other), make(other.make) {}
    ~MatchOwner() override;
    std::unique_ptr<engine::Component> clone() const override;

    Match& match();
    bool made() const { return match_.has_value(); }

    // The enabled holders, first enabled first: what findMatch() answers
    // from, without searching the scenes every time a rule asks.
    static const std::vector<MatchOwner*>& live();

protected:
    void awake() override { (void)match(); }
    void onEnable() override;
    void onDisable() override;

private:
    void forget();

    std::optional<Match> match_;
    std::unique_ptr<Board> spare_;  // the board of a match made without a maker
};

// The match of the loaded scenes (the first holder enabled of those still
// enabled), null when none holds one (a scene without a game, or a component
// tested on its own).
Match* findMatch();

// The facts of the match in play (findMatch()); with none, the stored ones
// as they are now, for a component that runs without a game scene.
MatchFacts currentFacts();

// The board `c` plays on: its match's, found on its object or above it (the
// game scene holds the match on its canvas); the game's board (Board4) for a
// component no match holds, such as one tested on its own or the viewer's.
Board& matchBoard(const engine::Component& c);

// matchBoard, looked up once, for a component that asks every frame (the
// match outlives the components of its scene). A copy looks again.
class MatchBoard {
public:
    MatchBoard() = default;
    MatchBoard(const MatchBoard&) {}
    MatchBoard& operator=(const MatchBoard&) {
        board_ = nullptr;
        return *this;
    }
    Board& operator()(const engine::Component& c) {
        if (!board_) board_ = &matchBoard(c);
        return *board_;
    }

private:
    Board* board_ = nullptr;
};
