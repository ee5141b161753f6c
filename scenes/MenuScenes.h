#pragma once
// The scenes a player goes through before a game, in the order of a start:
//
//   "start"    the boot: the preparation tasks, GamePreparator, the scene
//              loader that every later menu change goes through
//   "main"     the splash: the game's title and emblem; MenuLoader opens
//              "Menu" after its display time
//   "Menu"     the home menu: play on this device ("Launcher"), play online
//              ("OnlineLobby"), options, information, rules, quit
//   "Options"  music and sound volumes, the language, the way to the player
//              profiles (a page of "Launcher")
//   "Infos"    about the game, credits, links
//   "Rules"    the rules in illustrated pages
//
// Every scene puts the stored language in force (GameInit), plays the
// interface sounds, keeps the menu music going, and goes back on Escape: the
// home menu asks whether to quit, the others return to the home menu.
// Buttons that lead to a scene that is not part of this build yet are shown
// disabled. Their object names are what the tests and tools address.
#include "engine/core/SceneManager.h"

void buildStartScene(engine::SceneBuild& scene);
void buildSplashScene(engine::SceneBuild& scene);
void buildMenuScene(engine::SceneBuild& scene);
void buildOptionsScene(engine::SceneBuild& scene);
void buildInfosScene(engine::SceneBuild& scene);
void buildRulesScene(engine::SceneBuild& scene);

// Registers the six scenes and starts the clock of the first-frame log lines.
void registerMenuScenes(engine::SceneManager& scenes);

// The player profiles, which Options opens: a page of the set-up scene.
inline constexpr const char* kProfilesScene = "Launcher";
inline constexpr const char* kProfilesPage = "Profiles";

// Stored settings holding the addresses that Infos links to; a link whose
// address is empty is shown disabled.
inline constexpr const char* kMakerSiteKey = "makerSiteURL";
inline constexpr const char* kProductSiteKey = "productSiteURL";
inline constexpr const char* kSocialPageKey = "socialPageURL";

// The version shown by Infos: the game's name and the build's version.
const char* versionLabel();
