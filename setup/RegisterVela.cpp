/*
 * Stores the text of the label on its own object as the registration, then hides the object two
 * levels up; clearing stores kNobody and leaves the dialog as it is.
 */
#include "setup/RegisterVela.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "rules/VelaRegistration.h"

void RegisterVela::Register() {
    engine::Text* label = gameObject().getComponent<engine::Text>();
    if (!label) {
        engine::Log::error("RegisterVela on " + name() + ": no text label on the object");
        return;
    }
    if (label->text().empty()) {
        engine::Log::warning("RegisterVela on " + name() + ": empty label, nobody registered");
        return;
    }
    // Stored before the dialog is looked up, so a missing dialog costs a warning but not the
    // registration.
    VelaRegistration::store(label->text());
    engine::GameObject* parent = gameObject().parent();
    engine::GameObject* dialog = parent ? parent->parent() : nullptr;
    if (dialog)
        dialog->setActive(false);
    else
        engine::Log::warning("RegisterVela on " + name() + ": no dialog two levels up to close");
}

void RegisterVela::Clear() {
    VelaRegistration::store(VelaRegistration::kNobody);
}
