#pragma once
// The board of one game: 5 x 9 cell words, the link map and the variables of the
// turn in progress, plus the operations that play on it.
//
// Every source of play (touch input, the computer opponent, the remote player)
// goes through move / chooseCapture / switchPlayer / endGame, so the rules are
// checked here and nowhere else. A refused move returns a non-zero result code
// and leaves the board and every turn variable exactly as they were, with no
// event. The board never switches the player nor ends the game by itself.
//
// Points are passed as (column, row); both grids are indexed [row][column].
// Events are fired synchronously inside the operation; handlers may read the
// board and may write velaMasterPlayer (it applies to the following operations).
//
// Player values: 0 none, 1 white, 2 black, 3 both (as a winner: a draw); the
// other player of p is ~p & 3.
#include <array>
#include <cstdint>
#include <functional>

#include "engine/core/Event.h"

// Cell words indexed [row][col].
using CellGrid = std::array<std::array<uint32_t, 9>, 5>;
// Link map (set of directions leaving each point) indexed [row][col].
using LinkGrid = std::array<std::array<uint8_t, 9>, 5>;

// A point as a float pair: x = column, y = row.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

using PlayerSwitchHandler = std::function<void(int player)>;
using BoardUpdateHandler = std::function<void()>;
using PawnMovedHandler = std::function<void(int fromCol, int fromRaw, int toCol, int toRow)>;
using PawnTakenHandler = std::function<void(int col, int row)>;
using PawnMovedPositionRotation = std::function<void(int col, int row, float angle, int count)>;
using GameOverHandler = std::function<void(int winner)>;
using BoardResetHandler = std::function<void()>;

// Everything a board holds but its subscribers: the cells, the link map and
// the variables of the turn in progress, as one value, so that copying and
// comparing boards never list the fields. Board derives from it, so the fields
// are read and written by their own names (board.currentPlayer).
struct BoardState {
    CellGrid board{};               // all zero until a subclass fills it
    LinkGrid map{};                 // all zero until a subclass fills it
    uint32_t velaMasterPlayer = 0;  // 0, or the player under the vela restriction
    uint8_t currentPlayer = 0;      // 0 before the first turn, then 1 or 2
    bool isWaitingCapture = false;  // a choice between approach and withdrawal is pending
    int nonHumanPlayer = 0;         // colour not played on this device; 0 when both are
    int lastRow = -1;               // selected pawn; -1 when none
    int lastCol = -1;
    uint8_t lastDirection = 0;  // direction of the last move of this turn
    int moveCount = 0;          // moves made in this turn
    int takingWhite = 0;        // capture options found by the last recomputation
    int takingBlack = 0;
    bool movedWithoutCapture = false;

    friend bool operator==(const BoardState&, const BoardState&) = default;
};

class Board : public BoardState {
public:
    // --- Geometry -------------------------------------------------------------
    static constexpr int colsCount = 9;
    static constexpr int rowsCount = 5;
    static constexpr int pawnsPerPlayer = 22;

    // --- Directions: one bit each; a set of directions is their OR ---------------
    static constexpr uint8_t DIRECTION_N = 1;
    static constexpr uint8_t DIRECTION_NW = 2;
    static constexpr uint8_t DIRECTION_W = 4;
    static constexpr uint8_t DIRECTION_SW = 8;
    static constexpr uint8_t DIRECTION_S = 16;
    static constexpr uint8_t DIRECTION_SE = 32;
    static constexpr uint8_t DIRECTION_E = 64;
    static constexpr uint8_t DIRECTION_NE = 128;

    // --- Cell word ------------------------------------------------------------
    static constexpr uint32_t MASK_PAWN = 3;  // bits 0-1
    static constexpr uint32_t PAWN_IS_NONE = 0;
    static constexpr uint32_t PAWN_IS_WHITE = 1;
    static constexpr uint32_t PAWN_IS_BLACK = 2;
    static constexpr uint32_t PAWN_IS_BOTH = 3;                  // never stored
    static constexpr uint32_t MASK_PAWN_STATUS = 12;             // bits 2-3
    static constexpr uint32_t PAWN_IS_ACTIVE = 4;                // may be moved now
    static constexpr uint32_t PAWN_IS_SELECTED = 8;              // held by the user
    static constexpr uint32_t MASK_POS_STATUS = 240;             // bits 4-7
    static constexpr uint32_t POSITION_IS_DIRTY = 16;            // left during this turn
    static constexpr uint32_t POSITION_IS_WAITING_CAPTURE = 32;  // in a pending choice
    static constexpr uint32_t POSITION_HAS_ERROR = 64;           // off-board answer, never stored
    static constexpr uint32_t POSITION_ACTIVATION_DIRTY = 128;   // may not be activated this turn
    static constexpr uint32_t FUTURE_USAGE = 65280;              // bits 8-15, always 0
    static constexpr uint32_t MASK_FWD_CAPTURE = 16711680;       // bits 16-23: approach, d << 16
    static constexpr uint32_t MASK_BWD_CAPTURE = 4278190080u;    // bits 24-31: withdrawal, d << 24

    // --- Move result codes: 0 is done, else the first rule that refused ---------
    static constexpr int MOVE_OUT_BOARD = 1;
    static constexpr int MOVE_ON_ILLEGAL_PATH = 2;
    static constexpr int MOVE_ON_DIRTY_POSITION = 4;
    static constexpr int MOVE_ON_DIRTY_DIRECTION = 8;
    static constexpr int ILLEGAL_PLAYER_VALUE = 16;  // reserved, never returned
    static constexpr int MOVE_ON_WAITING_CAPTURE = 32;
    static constexpr int MOVE_ON_OCCUPIED_POSITION = 64;
    static constexpr int MOVE_INACTIVE_PAWN = 128;
    static constexpr int CAPTURE_NON_MARKED_PAWN = 256;
    static constexpr int MOVE_TWICE_WITH_NO_CAPTURE = 512;

    // Lines leaving each point: orthogonal everywhere, diagonal where col + row is even.
    static constexpr LinkGrid LINK_MAP = {{
        {112, 84, 124, 84, 124, 84, 124, 84, 28},
        {81, 255, 85, 255, 85, 255, 85, 255, 21},
        {241, 85, 255, 85, 255, 85, 255, 85, 31},
        {81, 255, 85, 255, 85, 255, 85, 255, 21},
        {193, 69, 199, 69, 199, 69, 199, 69, 7},
    }};
    // Pawn values at the start of a game; only the centre (4, 2) is empty.
    static constexpr CellGrid INITIAL_POSITION = {{
        {2, 2, 2, 2, 2, 2, 2, 2, 2},
        {2, 2, 2, 2, 2, 2, 2, 2, 2},
        {1, 2, 1, 2, 0, 1, 2, 1, 2},
        {1, 1, 1, 1, 1, 1, 1, 1, 1},
        {1, 1, 1, 1, 1, 1, 1, 1, 1},
    }};

    // --- Fields, in declared order ------------------------------------------------
    engine::OwnedEvent<Board, int> onPlayerSwitched;            // player who now moves
    engine::OwnedEvent<Board> onBoardUpdated;                   // after every recomputation
    engine::OwnedEvent<Board, int, int, int, int> onPawnMoved;  // fromCol, fromRaw, toCol, toRow
    engine::OwnedEvent<Board, int, int> onPawnTaken;      // a pawn was removed from (col, row)
    engine::OwnedEvent<Board, int, int> onCaptureChosen;  // the chosen point of a choice
    engine::OwnedEvent<Board, int, int, float, int>
        onPawnMovedPositionRotation;            // left point, angle, count
    engine::OwnedEvent<Board, int> onGameOver;  // 1 white, 2 black, 3 draw
    engine::OwnedEvent<Board> onBoardReset;     // back to the initial position

    // The cells, the link map and the turn variables: the BoardState base.

    Board() = default;
    // Copies the state only: a copied event starts with no subscribers and an
    // assigned one keeps its own.
    Board(const Board&) = default;
    Board& operator=(const Board&) = default;
    virtual ~Board() = default;

    // The whole state as one value, e.g. to compare two boards.
    const BoardState& state() const { return *this; }

    // --- Static helpers --------------------------------------------------------
    // Direction leading from one point to a neighbouring one (diagonals included), else 0.
    static uint8_t computeDirection(int fromCol, int fromRow, int toCol, int toRow);
    static uint8_t opposite(uint8_t direction);
    // Angle in degrees (E 0, N 90, ...); -1 for anything but a direction. Low 8 bits only.
    static float computeAngle(int direction);
    // Direction whose angle is exactly `angle`, else -1.
    static int inverseComputeAngle(float angle);
    // The point one step away (unclamped); (0, 0) when `direction` is not a direction.
    static Vector2 computeInverseDirection(int fromCol, int fromRow, int direction);

    // --- Queries ---------------------------------------------------------------
    // Whole cell word; POSITION_HAS_ERROR off the board.
    uint32_t getPawnAt(int col, int row) const;
    CellGrid& getBoard() { return board; }
    const CellGrid& getBoard() const { return board; }
    uint8_t CurrentPlayer() const { return currentPlayer; }
    bool isHuman() const { return nonHumanPlayer != currentPlayer; }
    // Points whose cell word shares a bit with `color`.
    int countPawn(int color) const;
    bool doubleCaptureEngaged() const { return isWaitingCapture; }
    // Directions the pawn on that point may take now as far as capture rules and lines go.
    uint8_t finalPath(int fromCol, int fromRow) const;
    // Whether the board would accept a step of the pawn on that point now:
    // every direction finalPath allows is tried on a copy, so a pawn that is
    // still active after a move without capture, or whose only capture goes
    // into a point already left, counts as stuck.
    bool canStepFrom(int col, int row) const;

    // --- Operations ------------------------------------------------------------
    int move(int fromCol, int fromRow, int toCol, int toRow);
    // Step form: direction 0 is chooseCapture(fromCol, fromRow).
    int move(int fromCol, int fromRow, uint8_t direction);
    // Carries out a pending choice by naming one marked pawn.
    int chooseCapture(int col, int row);
    void selectPawnAt(int col, int row);
    void deselectPawn();
    // Starts the turn of newPlayer; silently ignored when not allowed.
    void switchPlayer(int newPlayer);
    // Passes the turn to the other player.
    void switchPlayer();
    void endGame(int winner) { onGameOver(winner); }
    // A plain board only fires onBoardReset.
    virtual void reset() { onBoardReset(); }
    // Recomputation of capture marks and active pawns; fires onBoardUpdated.
    virtual void updateBoard() { recompute(); }
    // Fires onPawnTaken; called by line removal.
    void firePawnTaken(int col, int row) { onPawnTaken(col, row); }

    static constexpr bool onBoard(int col, int row) {
        return col >= 0 && col < colsCount && row >= 0 && row < rowsCount;
    }

protected:
    // For the reset() of a subclass, which cannot fire the board's events itself.
    void raiseBoardReset() { onBoardReset(); }
    // The recomputation itself. The moves, choices and switches call this one
    // directly, so a subclass that extends updateBoard() (the evaluation board's
    // territory pass) is not re-run by every step played on it.
    void recompute();
    // Capture resolution of a validated move from F to its neighbour T, before the
    // pawn leaves F: removes the single line now, or marks both and waits.
    void capture(int fromCol, int fromRow, int toCol, int toRow);

private:
    // Per direction, the points whose link map has it, as a point set of
    // recompute() (bit r * 10 + c). Rebuilt whenever `map` differs from the
    // copy it was built from.
    void refreshLinkSets();
    LinkGrid linkSetsOf_{};
    std::array<uint64_t, 8> linkSets_{};
};
