/*
 * Turns finished or running games into move text and back, and works out from the moves whether
 * the board itself has ended a game. Reading goes through a tokenizer that tracks lines and
 * columns, then a parser that plays each step on its own board as soon as it is read, so grammar
 * errors and rule errors come out in one form with a position. The board, the record being built
 * and the pending-choice flag are shared by the parser's methods, and they advance together. The
 * writing functions need no board. The check for a winner writes the moves as text and parses them
 * again, so both directions must agree on the notation.
 */
#include "rules/record/Notation.h"

#include <cassert>

#include "engine/core/Event.h"

namespace {

// Indexed from the bottom row up: board row 4 gives index 0, the digit 1, and row 0 gives index 4,
// the digit 5.
constexpr std::string_view kRowDigits = "12345";

// A fixed set of ASCII characters, independent of the locale. It also accepts a negative char,
// such as a byte of a UTF-8 sequence, which std::isspace must not be given unconverted.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx, which the mask 0xC0 singles
// out.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters (not bytes) in s: columns count what an editor shows.
int characters(std::string_view s) {
    // Counts the bytes that begin a character, so a two-byte letter adds one column, not two.
    int n = 0;
    for (char c : s)
        if (!isContinuationByte(c)) ++n;
    return n;
}

// A piece of the text as an error message quotes it: printable ASCII only, so
// a message never carries a control character or a broken UTF-8 sequence.
std::string shown(std::string_view s) {
    constexpr int kLongest = 24;
    std::string out = "'";
    int n = 0;
    for (char c : s) {
        if (isContinuationByte(c)) continue;
        // The test comes before the increment: 24 characters are quoted whole, and a 25th is
        // replaced by the dots.
        if (n++ == kLongest) {
            out += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(c);
        // Continuation bytes were skipped above, so a character outside ASCII becomes one question
        // mark however many bytes it has.
        out += u >= 0x20 && u < 0x7F ? c : '?';
    }
    return out + "'";
}

// The text is a view into the string being parsed, which must outlive the token. Line and column
// are those of the token's first character.
struct Token {
    std::string_view text;
    int line = 0;
    int column = 0;
    // The column of the byte at `offset` in the token.
    int columnAt(std::size_t offset) const { return column + characters(text.substr(0, offset)); }
};

// Splits the text at white space, keeping each token's line and column.
class Tokenizer {
public:
    // The first line number comes from the caller, so that move text embedded further down in a
    // larger text reports that text's line numbers.
    Tokenizer(std::string_view text, int firstLine) : text_(text), line_(firstLine) {}

    std::optional<Token> next() {
        // A token taken by peek() is handed out first and the slot emptied, so peeking never loses
        // or repeats one.
        if (peeked_) return std::exchange(peeked_, std::nullopt);
        while (pos_ < text_.size() && isSpace(text_[pos_])) advance();
        if (pos_ >= text_.size()) return std::nullopt;
        // The position is taken before the token's characters are consumed; the text is filled in
        // once its end is known.
        Token t{{}, line_, column_};
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !isSpace(text_[pos_])) advance();
        t.text = text_.substr(start, pos_ - start);
        endLine_ = line_;
        endColumn_ = column_;
        return t;
    }
    const std::optional<Token>& peek() {
        if (!peeked_) peeked_ = next();
        return peeked_;
    }
    // Just after the last token read, for "found the end of the text".
    int endLine() const { return endLine_; }
    int endColumn() const { return endColumn_; }

private:
    // The one place where the position moves, so line and column stay in step with the offset. The
    // caller must check that a byte is left.
    void advance() {
        const char c = text_[pos_++];
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if (!isContinuationByte(c)) {
            ++column_;
        }
    }
    std::string_view text_;
    std::size_t pos_ = 0;
    int line_;
    int column_ = 1;
    // Initialised from line_, which therefore has to stay declared above it.
    int endLine_ = line_;
    int endColumn_ = 1;
    std::optional<Token> peeked_;
};

NotationError errorAt(int line, int column, std::string message) {
    return NotationError{line, column, std::move(message)};
}

// The offset counts bytes into the token; columnAt turns it into a column in characters.
NotationError errorAt(const Token& t, std::size_t offset, std::string message) {
    return errorAt(t.line, t.columnAt(offset), std::move(message));
}

// Exact lower-case words only. None of them can be mistaken for a turn, since no point name has a
// digit-free second character.
bool isResultWord(std::string_view w) {
    return w == "white" || w == "black" || w == "draw";
}

// Zero for a step without capture. writeTurn relies on it to add no letter, and the parser checks
// for None before it quotes one.
char kindLetter(CaptureKind kind) {
    switch (kind) {
        case CaptureKind::Approach:
            return 'A';
        case CaptureKind::Withdrawal:
            return 'W';
        case CaptureKind::Pending:
            return '?';
        case CaptureKind::None:
            break;
    }
    return 0;
}

std::string stepName(const Step& s) {
    return pointName(s.fromCol, s.fromRow) + "-" + pointName(s.toCol, s.toRow);
}

// The first pawn of the line a capture of that kind removes: the point beyond
// the target for an approach, behind the start for a withdrawal.
std::pair<int, int> firstVictim(const Step& s, CaptureKind kind) {
    // For f3-e3, from (5, 2) to (4, 2), an approach gives d3 at (3, 2) and a withdrawal gives g3
    // at (6, 2).
    const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
    const Vector2 p =
        kind == CaptureKind::Approach
            ? Board::computeInverseDirection(s.toCol, s.toRow, d)
            : Board::computeInverseDirection(s.fromCol, s.fromRow, Board::opposite(d));
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Why the board refused a step, in the players' words. The board is as it was
// before the step: a refused move changes nothing.
std::string refusal(const Board& b, int code, const Step& s) {
    const std::string from = pointName(s.fromCol, s.fromRow);
    const std::string to = pointName(s.toCol, s.toRow);
    const uint8_t d = Board::computeDirection(s.fromCol, s.fromRow, s.toCol, s.toRow);
    // The mask strips the capture marks kept in the higher bits, leaving only the colour to
    // compare with a player.
    const uint32_t pawn = b.getPawnAt(s.fromCol, s.fromRow) & Board::MASK_PAWN;
    const std::string mover = colourName(b.currentPlayer);
    // No direction means the points do not touch. This goes first because the cases below would
    // otherwise explain the refusal by a direction that does not exist.
    if (d == 0 && (code == Board::MOVE_ON_DIRTY_DIRECTION || code == Board::MOVE_ON_ILLEGAL_PATH))
        return from + " and " + to + " are not neighbours";
    switch (code) {
        case Board::MOVE_ON_DIRTY_POSITION:
            // The same code covers two situations: a second step by the player under the vela
            // rule, and a return to a point visited in this turn. The step count separates the
            // first from the second.
            if (pawn != 0 && pawn == b.velaMasterPlayer && b.moveCount != 0)
                return "under the vela rule " + mover + " makes one step per turn";
            return "the pawn has already left " + to + " in this turn";
        case Board::MOVE_ON_DIRTY_DIRECTION:
            return "the pawn has just moved in this direction";
        case Board::MOVE_ON_ILLEGAL_PATH:
            // The reasons are tried from the most basic to the most particular: no line on the
            // board, then a turn already over, then a chain step without capture. Only a first
            // step along a real line reaches the message about compulsory capture.
            if (!(b.map[s.fromRow][s.fromCol] & d)) return "no line joins " + from + " and " + to;
            if (b.movedWithoutCapture) return "a move without capture ends the turn";
            if (b.moveCount != 0) return "a chain goes on only with steps that capture";
            return "capturing is compulsory, and this step of the pawn on " + from +
                   " captures nothing";
        case Board::MOVE_ON_OCCUPIED_POSITION:
            return to + " is not empty";
        case Board::MOVE_INACTIVE_PAWN:
            if (pawn == Board::PAWN_IS_NONE) return "there is no pawn on " + from;
            if (pawn != b.currentPlayer)
                return "the pawn on " + from + " is " + colourName(static_cast<int>(pawn)) +
                       ", and " + mover + " is to move";
            // Here the pawn exists and belongs to the player to move, so what holds it back is
            // another pawn that can capture.
            return "capturing is compulsory: " + mover + " can capture, and the pawn on " + from +
                   " cannot";
        case Board::MOVE_TWICE_WITH_NO_CAPTURE:
            return "a move without capture ends the turn";
        default:
            return "the rules refuse it (code " + std::to_string(code) + ")";
    }
}

// Replays one text, once: run() consumes the tokens and leaves the board at the final position,
// which winnerOnBoard() then examines. The handler set in the constructor captures this, so the
// object must stay where it was built.
class MoveTextParser {
public:
    MoveTextParser(std::string_view text, const MoveTextSetup& setup, const StepVisitor& visit)
        : tokens_(text, setup.firstLine), setup_(setup), visit_(visit) {
        board_.map = Board::LINK_MAP;
        board_.board = Board::INITIAL_POSITION;
        board_.velaMasterPlayer = setup.velaMaster;
        // The end of the vela rule, as the match series applies it to the main
        // board: after every recomputation, at 5 pawns or fewer.
        survey_ = board_.onBoardUpdated.subscribe([this] {
            if (board_.velaMasterPlayer != 0 &&
                board_.countPawn(static_cast<int>(board_.velaMasterPlayer)) <= 5)
                board_.velaMasterPlayer = 0;
        });
        // Comes after the position, the vela master and the handler are set, so that the first
        // recomputation already sees all three.
        board_.updateBoard();
        record_.firstPlayer = setup.firstPlayer;
        // The record keeps the vela master given at the start, even when the handler later clears
        // it on the board; a replay from the opening needs the initial value.
        record_.velaMaster = setup.velaMaster;
    }

    Parsed<GameRecord> run() {
        // What the next token should be. The sequence is number, first turn, second turn, then the
        // number of the next round.
        enum class Expect { Number, FirstTurn, SecondTurn } expect = Expect::Number;
        std::size_t round = 1;
        while (std::optional<Token> t = tokens_.next()) {
            const std::string number = std::to_string(round) + ".";
            // A result may replace a turn number or the second turn, but not follow a number
            // directly: in "1. draw" the word is read as a turn and refused. A result with no
            // turns before it is accepted.
            if (isResultWord(t->text) && expect != Expect::FirstTurn) {
                if (auto e = result(*t)) return *e;
                if (auto e = resultFitsTheBoard(*t)) return *e;
                if (std::optional<Token> extra = tokens_.next())
                    return errorAt(*extra, 0,
                                   "expected the end of the text after the result '" +
                                       writeResult(record_.result) + "', found " +
                                       shown(extra->text));
                return record_;
            }
            // Tested after the result words, so a pending choice may still be followed by a result
            // but by no number or turn.
            if (pending_)
                return errorAt(
                    *t, 0,
                    "expected a result or the end of the text after " + shown(pendingName_) +
                        ": a choice left pending ends the game, found " + shown(t->text));
            switch (expect) {
                case Expect::Number:
                    if (t->text != number)
                        return errorAt(*t, 0,
                                       "expected the turn number '" + number +
                                           "', a result or the end of the text, found " +
                                           shown(t->text));
                    expect = Expect::FirstTurn;
                    break;
                case Expect::FirstTurn:
                    if (auto e = turn(*t, " after '" + number + "'")) return *e;
                    expect = Expect::SecondTurn;
                    break;
                case Expect::SecondTurn:
                    if (auto e = turn(*t, ", a result or the end of the text")) return *e;
                    expect = Expect::Number;
                    ++round;
                    break;
            }
        }
        // Only a number without its turn is incomplete. The text may stop after either player's
        // turn, and an empty text gives a record with no turns and no result.
        if (expect == Expect::FirstTurn)
            return errorAt(tokens_.endLine(), tokens_.endColumn(),
                           "expected a turn after '" + std::to_string(round) +
                               ".', found the end of the text");
        return record_;
    }

    // The player of the last turn when the position the text leaves ends the
    // game on the board: that turn cannot go on (a chain step would need a
    // capture) and the other player has no pawn left or no step to make.
    // 0 when the game could go on, or with a choice left pending.
    int winnerOnBoard() const {
        // Call only after a successful replay: a failed one can leave a last turn without steps,
        // and the next line needs at least one.
        if (record_.turns.empty() || pending_) return 0;
        const Step& last = record_.turns.back().steps.back();
        for (int k = 0; k < 8; ++k) {
            // Each of the eight direction bits is tried on a fresh copy, because an accepted step
            // changes the board. One accepted step proves that the turn can go on.
            Board copy = board_;
            if (copy.move(last.toCol, last.toRow, static_cast<uint8_t>(1 << k)) == 0) return 0;
        }
        Board next = board_;
        // Read before the switch, since it is the player who wins if the other one proves unable
        // to move.
        const int mover = next.currentPlayer;
        next.switchPlayer();
        for (int r = 0; r < Board::rowsCount; ++r)
            for (int c = 0; c < Board::colsCount; ++c) {
                // Skips empty points and the last mover's pawns. If the player to move has no pawn
                // at all, no step is tried and the mover wins.
                if ((next.board[r][c] & Board::MASK_PAWN) != next.currentPlayer) continue;
                for (int k = 0; k < 8; ++k) {
                    Board copy = next;
                    if (copy.move(c, r, static_cast<uint8_t>(1 << k)) == 0) return 0;
                }
            }
        return mover;
    }

private:
    // A result other than the board's own, over a game the board has ended,
    // would have a viewer name a winner the position denies.
    std::optional<NotationError> resultFitsTheBoard(const Token& t) const {
        const int winner = winnerOnBoard();
        // While the game could go on, any result is accepted. Once the board has ended it, only
        // the win of that player passes, so even the loser giving up is refused.
        if (winner == 0 || record_.result == GameResult::won(winner)) return std::nullopt;
        // Swaps the two players: ~1 & 3 is 2, and ~2 & 3 is 1.
        const int loser = ~winner & 3;
        const std::string why =
            std::string(colourName(loser)) +
            (board_.countPawn(loser) == 0 ? " has no pawn left" : " has no move left");
        return errorAt(t, 0,
                       "the moves end the game on the board (" + why + "): expected the result '" +
                           writeResult(GameResult::won(winner)) + "', found '" +
                           writeResult(record_.result) + "'");
    }

    // A point name at `i` of the token; advances past it.
    std::optional<std::pair<int, int>> readPoint(std::string_view text, std::size_t& i) {
        // On failure the offset stays where it was, so the caller's error points at the text that
        // is not a point.
        if (i + 2 > text.size()) return std::nullopt;
        auto p = pointOf(text.substr(i, 2));
        if (p) i += 2;
        return p;
    }

    std::optional<NotationError> turn(const Token& t, const std::string& alternatives) {
        const std::string_view text = t.text;
        std::size_t i = 0;
        std::optional<std::pair<int, int>> from = readPoint(text, i);
        if (!from)
            return errorAt(t, 0,
                           "expected a turn (a point, a column a-i and a row 1-5)" + alternatives +
                               ", found " + shown(text));
        // Must run before the new turn is added, because startTurn recognises the first turn by
        // the empty list.
        if (auto e = startTurn(t, *from)) return e;
        record_.turns.emplace_back();
        if (i == text.size())
            return errorAt(t, i,
                           "expected '-' and the point the pawn moves to after " +
                               shown(text.substr(0, i)) + ", found the end of the turn");
        std::size_t stepStart = 0;
        while (i < text.size()) {
            // Only the first dash needs this test, at offset 2. After a step, the check below lets
            // nothing but a dash or the end of the token through.
            if (text[i] != '-' && i == 2)
                return errorAt(t, i,
                               "expected '-' after " + shown(text.substr(0, 2)) + ", found " +
                                   shown(text.substr(i)));
            if (pending_)
                return errorAt(t, i,
                               "expected the end of the turn after " + shown(pendingName_) +
                                   ": a choice left pending ends the game, found " +
                                   shown(text.substr(i)));
            ++i;
            std::optional<std::pair<int, int>> to = readPoint(text, i);
            if (!to)
                return errorAt(t, i,
                               "expected a point (a column a-i and a row 1-5) after '-', found " +
                                   (i < text.size() ? shown(text.substr(i))
                                                    : std::string("the end of the turn")));
            Step step{from->first, from->second, to->first, to->second, CaptureKind::None};
            // Where the capture letter is or should be, kept for errors about a wrong or missing
            // letter.
            const std::size_t kindAt = i;
            if (i < text.size()) {
                // Any other character, a lower-case letter included, leaves the kind at None and
                // is caught by the check that follows.
                if (text[i] == 'A') step.kind = CaptureKind::Approach;
                if (text[i] == 'W') step.kind = CaptureKind::Withdrawal;
                if (text[i] == '?') step.kind = CaptureKind::Pending;
                if (step.kind != CaptureKind::None) ++i;
            }
            // What follows is read before the step is played, so that an error
            // of writing is reported as one, not as a wrong move.
            if (i < text.size() && text[i] != '-')
                return errorAt(t, i,
                               std::string(step.kind != CaptureKind::None
                                               ? "expected "
                                               : "expected A (approach), W (withdrawal), ? "
                                                 "(choice left pending), ") +
                                   "'-' or the end of the turn after " +
                                   shown(text.substr(stepStart, i - stepStart)) + ", found " +
                                   shown(text.substr(i)));
            if (auto e = play(t, stepStart, kindAt, step)) return e;
            // Added only once the board has accepted the step, and before the visitor is called,
            // so the indexes passed to it already name this step.
            record_.turns.back().steps.push_back(step);
            if (visit_)
                visit_(board_, step, record_.turns.size() - 1,
                       record_.turns.back().steps.size() - 1);
            if (step.kind == CaptureKind::Pending) pendingName_ = std::string(text.substr(0, i));
            // The next step starts at this step's target, two bytes before the letter. In
            // "f3-e3W-d4A" the first letter is at 5, so the second step starts at 3 and an error
            // in it is quoted from e3.
            stepStart = kindAt - 2;
            from = to;
        }
        return std::nullopt;
    }

    // Passes the turn to the player of the new turn; the first turn's player
    // is the given one or the colour of its pawn.
    std::optional<NotationError> startTurn(const Token& t, std::pair<int, int> from) {
        if (record_.turns.empty()) {
            int first = setup_.firstPlayer;
            if (first != Board::PAWN_IS_WHITE && first != Board::PAWN_IS_BLACK) {
                // With no player given, the pawn on the first point decides who starts, and an
                // empty point leaves nothing to decide by.
                first =
                    static_cast<int>(board_.getPawnAt(from.first, from.second) & Board::MASK_PAWN);
                if (first == 0)
                    return errorAt(t, 0,
                                   "there is no pawn on " + pointName(from.first, from.second) +
                                       " to start the game with");
            }
            // Stores the player actually used, so a record parsed without a given first player
            // still says who began.
            record_.firstPlayer = first;
            board_.switchPlayer(first);
        } else {
            // The previous turn has a step and no pending choice, so the board
            // accepts the switch.
            board_.switchPlayer();
        }
        return std::nullopt;
    }

    // Plays one step and checks the capture letter the text gives it against
    // what the step captures. `stepAt` is the offset of the step's starting
    // point in the token, `kindAt` that of its letter (or where it would be).
    std::optional<NotationError> play(const Token& t, std::size_t stepAt, std::size_t kindAt,
                                      const Step& step) {
        // Read before the move, because the marks describe the captures open from the current
        // position and playing the step changes it.
        const uint32_t word = board_.getPawnAt(step.fromCol, step.fromRow);
        const uint8_t d =
            Board::computeDirection(step.fromCol, step.fromRow, step.toCol, step.toRow);
        const std::string name = stepName(step);
        if (const int code = board_.move(step.fromCol, step.fromRow, step.toCol, step.toRow))
            return errorAt(t, stepAt,
                           "the step " + name + " is not allowed: " + refusal(board_, code, step));
        // The word holds one bit per direction for approach from bit 16 and for withdrawal from
        // bit 24. For a direction of 4 these are 0x40000 and 0x4000000.
        const bool approach = word & (static_cast<uint32_t>(d) << 16);
        const bool withdrawal = word & (static_cast<uint32_t>(d) << 24);
        const std::string target = pointName(step.toCol, step.toRow);
        const auto found = [&] {
            return step.kind == CaptureKind::None ? std::string("nothing")
                                                  : shown(std::string(1, kindLetter(step.kind)));
        };
        if (approach && withdrawal) {
            if (step.kind == CaptureKind::None)
                return errorAt(t, kindAt,
                               "missing choice: " + name +
                                   " can capture by approach or by withdrawal: expected A or W "
                                   "after " +
                                   target);
            // The pawn has moved but no line is chosen. The flag then makes the parser refuse
            // further steps and turns.
            if (step.kind == CaptureKind::Pending) {
                pending_ = true;
                return std::nullopt;
            }
            const auto [col, row] = firstVictim(step, step.kind);
            // The call stands outside the assert so that it still runs when asserts are compiled
            // out; the variable is then unused.
            [[maybe_unused]] const int chosen = board_.chooseCapture(col, row);
            assert(chosen == 0);  // the first pawn of each line is marked
            return std::nullopt;
        }
        // At most one of the two is possible from here on, so the step has a single correct
        // letter, or none.
        const CaptureKind made = approach     ? CaptureKind::Approach
                                 : withdrawal ? CaptureKind::Withdrawal
                                              : CaptureKind::None;
        // The letter is required even when there is no choice: a step that only captures by
        // withdrawal is refused without W, and also with a question mark.
        if (step.kind == made) return std::nullopt;
        if (made == CaptureKind::None)
            return errorAt(t, kindAt,
                           name + " captures nothing: expected no letter after " + target +
                               ", found " + found());
        const std::string how = made == CaptureKind::Approach ? "approach" : "withdrawal";
        return errorAt(t, kindAt,
                       name + " captures by " + how + " only: expected " +
                           std::string(1, kindLetter(made)) + " after " + target + ", found " +
                           found());
    }

    std::optional<NotationError> result(const Token& t) {
        if (t.text == "draw") {
            // Only peeks, because "draw" is complete by itself. Another word stays in the
            // tokenizer for run() to report as text after the result.
            const std::optional<Token>& next = tokens_.peek();
            if (next && next->text == "agreed") {
                tokens_.next();
                record_.result = GameResult::drawAgreed();
            } else {
                record_.result = GameResult::draw();
            }
            return std::nullopt;
        }
        // run() passes only the three result words, and a draw has been dealt with, so anything
        // but white is black.
        const int player = t.text == "white" ? Board::PAWN_IS_WHITE : Board::PAWN_IS_BLACK;
        const std::string expected =
            "expected 'wins', 'gives up' or 'times out' after '" + std::string(t.text) + "'";
        const std::optional<Token> verb = tokens_.next();
        if (!verb)
            return errorAt(tokens_.endLine(), tokens_.endColumn(),
                           expected + ", found the end of the text");
        if (verb->text == "wins") {
            record_.result = GameResult::won(player);
            return std::nullopt;
        }
        // The second word the verb needs; an empty string marks a verb that is not known.
        const char* particle = verb->text == "gives" ? "up" : verb->text == "times" ? "out" : "";
        if (!*particle) return errorAt(*verb, 0, expected + ", found " + shown(verb->text));
        const std::optional<Token> rest = tokens_.next();
        if (!rest || rest->text != particle) {
            const std::string wanted = "expected '" + std::string(particle) + "' after '" +
                                       std::string(verb->text) + "', found ";
            if (!rest)
                return errorAt(tokens_.endLine(), tokens_.endColumn(),
                               wanted + "the end of the text");
            return errorAt(*rest, 0, wanted + shown(rest->text));
        }
        // The player named in the text is the one who gives up or runs out of time, unlike "wins",
        // where it is the winner.
        record_.result =
            verb->text == "gives" ? GameResult::gaveUp(player) : GameResult::timedOut(player);
        return std::nullopt;
    }

    Tokenizer tokens_;
    MoveTextSetup setup_;
    // A reference, so the visitor must outlive the parser.
    const StepVisitor& visit_;
    Board board_;
    // Declared after the board and therefore destroyed before it.
    engine::Subscription survey_;
    GameRecord record_;
    bool pending_ = false;     // the last step left a choice pending
    std::string pendingName_;  // the turn so far, for messages
};

}  // namespace

std::string pointName(int col, int row) {
    if (!Board::onBoard(col, row)) return "??";
    // The braces build a string of two characters. For (5, 2) they are 'a' + 5, which is f, and
    // the digit at index 5 - 1 - 2 = 2, giving "f3".
    return {static_cast<char>('a' + col), kRowDigits[Board::rowsCount - 1 - row]};
}

std::optional<std::pair<int, int>> pointOf(std::string_view name) {
    if (name.size() != 2) return std::nullopt;
    const char c = name[0], r = name[1];
    if (c < 'a' || c >= 'a' + Board::colsCount) return std::nullopt;
    if (r < '1' || r >= '1' + Board::rowsCount) return std::nullopt;
    // The inverse of pointName: "d4" gives column 3 and row 5 - 1 - 3 = 1.
    return std::pair{c - 'a', Board::rowsCount - 1 - (r - '1')};
}

std::string NotationError::text() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

const char* colourName(int player) {
    return player == Board::PAWN_IS_WHITE   ? "white"
           : player == Board::PAWN_IS_BLACK ? "black"
                                            : "none";
}

std::string writeTurn(const Turn& turn) {
    std::string out;
    for (std::size_t i = 0; i < turn.steps.size(); ++i) {
        const Step& s = turn.steps[i];
        // A chain is one pawn's path: each step starts where the last one ended.
        assert(i == 0 ||
               (s.fromCol == turn.steps[i - 1].toCol && s.fromRow == turn.steps[i - 1].toRow));
        // Only the first step writes its starting point, which is why the steps must join up: a
        // gap between two of them would be lost in the text.
        if (i == 0) out += pointName(s.fromCol, s.fromRow);
        out += "-" + pointName(s.toCol, s.toRow);
        if (const char k = kindLetter(s.kind)) out += k;
    }
    return out;
}

std::string writeResult(const GameResult& result) {
    // Used only for the two reasons whose wording names the loser.
    const std::string loser = colourName(result.loser());
    switch (result.reason) {
        case EndReason::Won:
            return std::string(colourName(result.winner)) + " wins";
        case EndReason::GaveUp:
            return loser + " gives up";
        case EndReason::TimedOut:
            return loser + " times out";
        case EndReason::DrawAgreed:
            return "draw agreed";
        case EndReason::Draw:
            return "draw";
        case EndReason::None:
            break;
    }
    return {};
}

std::string writeMoveText(const GameRecord& record) {
    std::string out;
    for (std::size_t i = 0; i < record.turns.size(); ++i) {
        // Even indexes open a round. Index 4 starts a new line with 4 / 2 + 1 = 3, so "3. ", and
        // index 5 follows on the same line.
        if (i % 2 == 0)
            out += (i == 0 ? "" : "\n") + std::to_string(i / 2 + 1) + ". ";
        else
            out += " ";
        out += writeTurn(record.turns[i]);
    }
    // Ends the last round's line, so a result starts on its own line; a record with neither turns
    // nor result gives an empty text.
    if (!record.turns.empty()) out += "\n";
    if (record.finished()) out += writeResult(record.result) + "\n";
    return out;
}

Parsed<GameRecord> parseMoveText(std::string_view text, const MoveTextSetup& setup,
                                 const StepVisitor& afterStep) {
    // The parser lives until run() has returned, and so does the visitor it refers to, even a
    // default one.
    return MoveTextParser(text, setup, afterStep).run();
}

int winnerOnBoard(const GameRecord& record) {
    GameRecord moves = record;
    // The result is dropped because the parser would refuse one that contradicts the board, and
    // the question here is about the moves alone.
    moves.result = GameResult{};
    const std::string text = writeMoveText(moves);
    // A named object rather than a temporary, since the parser keeps a reference to it through
    // both calls below.
    const StepVisitor none;
    MoveTextParser parser(text, {record.firstPlayer, record.velaMaster, 1}, none);
    // The replay has to come first: it brings the board to the final position. Moves it refuses
    // give 0.
    return parser.run() ? parser.winnerOnBoard() : 0;
}
