#pragma once
// The profile store of the profiles screen: the stored player names, in list
// order, as one text under "profils" where every name is followed by ";" (the
// last one too): "Joueur 1;Joueur 2;".
//
// Loading skips empty pieces and keeps the rest as they are (no trimming; a
// name stored twice loads twice). A store that loads nothing starts again
// from the two default profiles and saves them at once.
//
// The separator cannot be escaped in that text, so a name holding ";" would
// come back as two names: isStorableName() is the check every addition goes
// through.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "profiles/Profil.h"

class PersitanceChecker : public engine::CloneableComponent<PersitanceChecker> {
public:
    static constexpr const char* KEY_PROFILS = "profils";
    static constexpr const char* KEY_MAIN_PLAYER = "MainPlayer";
    static constexpr char kSeparator = ';';
    static constexpr std::array<const char*, 2> kDefaultProfiles{"Joueur 1", "Joueur 2"};

    std::vector<Profil> profilList;

    // Loads profilList from the stored settings.
    void Initialize();
    // Stores profilList and saves the settings.
    void SaveProfil();

    // The names in list order.
    std::vector<std::string> names() const;
    // A name the stored text can hold and give back unchanged: not empty, no
    // separator.
    static bool isStorableName(std::string_view name);
};
