#include "scenes/GameMatch.h"

#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "setup/NotifyName.h"

MatchOwner& addGameMatch(engine::GameObject& canvas) {
    return canvas.addComponent<MatchOwner>([] {
        return Match::fromSettings(engine::Settings::instance(), &NotifyName::marksComputer,
                                   Board4::getInstance());
    });
}
