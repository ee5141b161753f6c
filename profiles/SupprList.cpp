#include "profiles/SupprList.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

void SupprList::Supprimer() {
    // A second press before the row is gone finds the profile already removed.
    if (gameObject().destroyRequested()) return;
    PersitanceChecker* store = scenes().findComponent<PersitanceChecker>(true);
    if (!store) {
        engine::Log::error("SupprList on " + name() + ": no profile store in the scene");
        return;
    }
    pers = store;
    // The working copy starts from the store as it is now; whatever an
    // earlier deletion left in it would come back as duplicates.
    listeProfils = store->profilList;
    engine::Log::info("taille listeProfils avant suppresion = " +
                      std::to_string(listeProfils.size()));
    LabelProfils.clear();
    for (engine::Text* label : gameObject().getComponentsInChildren<engine::Text>(true))
        LabelProfils.emplace_back(label);
    if (LabelProfils.empty()) {
        engine::Log::error("SupprList on " + name() + ": the row shows no name");
        return;
    }
    const std::string removed = LabelProfils.front()->text();
    store->profilList.clear();
    for (const Profil& p : listeProfils)
        if (p.playerName != removed) store->profilList.push_back(p);
    store->SaveProfil();
    gameObject().setActive(false);
    gameObject().destroy();
}
