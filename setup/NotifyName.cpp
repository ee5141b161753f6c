/*
 * Lets a list entry claim the slot whose button was pressed. Enabling starts a delayed task that
 * reads the slot number and greys out the entry if the other slot already has it; a pick then
 * relies on that slot number. The pick checks the entry against the other slot's label, and on
 * success updates its own label and the stored name. Two notions of a computer name are used: a
 * loose one for refusing picks, and an exact one for what gets stored.
 */
#include "setup/NotifyName.h"

#include <algorithm>
#include <cctype>

#include "ai/AICharacters.h"
#include "ai/master/MasterPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Selectable.h"
#include "setup/EnvoyerNum.h"
#include "setup/Launcher.h"
#include "setup/SelectBoard.h"

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast is needed because std::tolower is undefined for negative char values,
               // which bytes above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Exact, case-sensitive match, unlike isComputerName: it decides whether the object's name may be
// stored as the player's name.
bool isCharacter(std::string_view name) {
    return std::find(AICharacters::kNames.begin(), AICharacters::kNames.end(), name) !=
               AICharacters::kNames.end() ||
           name == MasterPlayer::kName;
}

// A slot that a computer plays: a character's name, an older level name, or
// any stored name the game scene would wake a computer for.
bool isComputerSide(std::string_view name) {
    // Both tests are needed: "Easy AI" lacks the "(AI)" mark, while a name that has the mark may
    // be missing from the lists.
    return NotifyName::isComputerName(name) || NotifyName::marksComputer(name);
}

// The slot name label of that object; the one the scene set when there is none.
void findLabel(engine::Ref<engine::Text>& label, const char* objectName) {
    engine::GameObject* o = engine::Component::scenes().find(objectName, true);
    if (engine::Text* t = o ? o->getComponent<engine::Text>() : nullptr)
        label = t;
    else if (!label)
        engine::Log::warning(std::string("NotifyName: no text named ") + objectName);
}

}  // namespace

bool NotifyName::marksComputer(std::string_view name) {
    return name.find("(AI)") != std::string_view::npos;
}

bool NotifyName::isComputerName(std::string_view candidate) {
    for (std::string_view n : AICharacters::kNames)
        if (equalsIgnoringCase(candidate, n)) return true;
    for (std::string_view n : kOldComputerNames)
        if (equalsIgnoringCase(candidate, n)) return true;
    return equalsIgnoringCase(candidate, MasterPlayer::kName);
}

void NotifyName::awake() {
    findLabel(label1AModifier, "NameText1");
    findLabel(label2AModifier, "NameText2");
}

void NotifyName::onEnable() {
    startTask(markAvailability());
}

engine::Task NotifyName::markAvailability() {
    co_await engine::seconds(kOpenDelay);
    numPlayer = engine::Settings::instance().getInt(EnvoyerNum::KEY_NUM_PLAYER_CLICKED);
    engine::Log::info("NumClick : " + std::to_string(numPlayer));
    // With no valid slot the entry keeps its current availability, and a pick stores no name.
    if (numPlayer != 1 && numPlayer != 2) co_return;
    engine::Log::info("MY NAME : " + name());
    // Compares the other label with the object's name, not with the text the entry shows.
    const engine::Text* other = (numPlayer == 1 ? label2AModifier : label1AModifier).get();
    setAvailable(!(other && other->text() == name()));
}

void NotifyName::setAvailable(bool available) {
    if (engine::Image* mark = icoNotDispo.get()) mark->gameObject().setActive(!available);
    if (TextChoixJoueurMgr* feedback = textChoixjoueurMgr.get()) feedback->setEnabled(available);
    if (auto* button = gameObject().getComponent<engine::Button>())
        button->interactable = available;
}

// Uses the slot number read by markAvailability, so a pick before that delay ends acts on the
// previous value. The computer check looks at both the object's name and the shown text, as either
// may reveal a computer. With "Mixed(AI)" in the other slot, "Easy AI" is refused while an
// ordinary name is accepted; with an ordinary name there, "Mixed(AI)" is accepted.
void NotifyName::SetNamePlayer() {
    const engine::Text* entry = itemText.get();
    nameplayer = entry ? entry->text() : std::string();
    isIAmode = name().find("AI") != std::string::npos;
    engine::Settings& settings = engine::Settings::instance();
    if (numPlayer == 1 || numPlayer == 2) {
        engine::Text* own = (numPlayer == 1 ? label1AModifier : label2AModifier).get();
        const engine::Text* otherLabel = (numPlayer == 1 ? label2AModifier : label1AModifier).get();
        const std::string other = otherLabel ? otherLabel->text() : std::string();
        // Only a second computer side is refused: a person may always face
        // the computer, whichever slot was named first.
        const bool accepted =
            other != nameplayer &&
            !(isComputerSide(other) && (isComputerSide(name()) || isComputerSide(nameplayer)));
        if (accepted) {
            const char* key = numPlayer == 1 ? Launcher::KEY_PLAYER_NAME_SELECT_1
                                             : Launcher::KEY_PLAYER_NAME_SELECT_2;
            // The label gets the shown text, while the stored value may be replaced just below by
            // the object's name, so the two can differ for a computer character.
            if (own) own->setText(nameplayer);
            settings.setString(key, nameplayer);
            // The game scene wakes a computer side by its exact name, whatever
            // the entry shows.
            if (isCharacter(name())) settings.setString(key, name());
        }
    }
    // Runs after a refused pick as well, when no name has been changed.
    settings.save();
}

void NotifyName::SetBoardSelected() {
    SelectBoard::selectTheme(gameObject(), false);
}
