/*
 * Gives the canvas a MatchOwner with a function that builds the match from the settings; the theme
 * is captured by value, so the function can outlive this call.
 */
#include "scenes/GameMatch.h"

#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "rules/board/Board4.h"
#include "rules/match/Match.h"
#include "setup/NotifyName.h"

MatchOwner& addGameMatch(engine::GameObject& canvas, const std::string& theme) {
    return canvas.addComponent<MatchOwner>([theme] {
        Match match = Match::fromSettings(engine::Settings::instance(), &NotifyName::marksComputer,
                                          Board4::getInstance());
        match.playedOn(theme);
        return match;
    });
}
