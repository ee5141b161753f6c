#pragma once
// The delete control of a profile row. A row holds, among its children, the
// label of the profile's name (on an object named "NamePlayer", the first
// text label of the row) and this component; Supprimer() removes every
// profile with exactly that name (letter case counts), saves, and destroys
// the row. The drop-down and the main player are left as they are until the
// screen opens again.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "profiles/PersitanceChecker.h"
#include "profiles/Profil.h"

class SupprList : public engine::CloneableComponent<SupprList> {
public:
    engine::Ref<PersitanceChecker> pers;  // found in the scene at deletion
    std::vector<engine::Ref<engine::Text>> LabelProfils;
    Profil Profils{""};
    std::vector<Profil> listeProfils;  // the store's list as it was before this deletion

    void Supprimer();
};
