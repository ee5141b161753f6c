#pragma once
// A game between two people on this device, as the scene's match describes
// the game being started: not online, and no computer seat. Without a match
// nothing is known and the board is left alone.
//
// The main board keeps nonHumanPlayer from one game to the next (the computer
// opponent and the online set-up write it, nothing clears it), while the
// controls and the end dialog expect 0 when both colours are played here. So
// the start of such a game clears it: GameController does this when it is
// enabled, which comes before the game start resets the board and starts the
// first turn. A game start without a controller calls
// prepareTwoPersonGame() itself, once its match is made and before the first
// turn.
class Board;

bool isTwoPersonGame();
// Clears board.nonHumanPlayer when isTwoPersonGame(); otherwise the computer
// or the online set-up owns it and it is left alone. Returns isTwoPersonGame().
bool prepareTwoPersonGame(Board& board);
