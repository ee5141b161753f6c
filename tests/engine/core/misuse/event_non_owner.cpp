// Only an event's owner fires or clears it. Built once per MISUSE case: each
// case from 1 on must fail to compile; case 0, the owner's own use and a
// subscriber's, must compile, so the failures are the misuse and nothing else.
#include "engine/core/Event.h"

class Scoreboard {
public:
    engine::OwnedEvent<Scoreboard, int> onGameOver;
    void endGame(int winner) { onGameOver(winner); }
    void forget() { onGameOver.clear(); }
};

class DerivedScoreboard : public Scoreboard {
public:
#if MISUSE == 2
    void cheat() {
        onGameOver(3);
    }  // friendship is not inherited
#endif
};

void referee(Scoreboard& board) {
    auto sub = board.onGameOver.subscribe([](int) {});
    board.endGame(1);
    board.forget();
#if MISUSE == 1
    board.onGameOver(3);
#elif MISUSE == 3
    engine::Event<int>& plain = board.onGameOver;
    plain(3);
#elif MISUSE == 4
    board.onGameOver.clear();
#endif
}
