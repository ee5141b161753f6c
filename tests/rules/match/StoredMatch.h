#pragma once
// For a test that builds a scene of its own from the components of the game
// scene: the match the game scene would make, from the stored settings as
// they are when the test's scene wakes, on the game's board. The test links
// `setup`, whose reading of the names it uses.
#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "setup/NotifyName.h"

inline MatchOwner& addStoredMatch(engine::GameObject& o) {
    // Given as it is added: an object outside a scene wakes at once.
    return o.addComponent<MatchOwner>([] {
        return Match::fromSettings(engine::Settings::instance(), &NotifyName::marksComputer,
                                   Board4::getInstance());
    });
}

// A match on an object of its own, made again from what is stored now, as the
// next game scene would make it: the previous one is put out of reach first.
inline MatchOwner& remakeStoredMatch(engine::GameObject*& holder) {
    if (holder) {
        holder->setActive(false);
        holder->destroy();
    }
    holder = &engine::GameObject::create("Match");
    return addStoredMatch(*holder);
}
