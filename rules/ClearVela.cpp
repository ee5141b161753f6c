/*
 * Resets the stored vela registration to nobody whenever it is enabled.
 */
#include "rules/ClearVela.h"

#include "rules/VelaRegistration.h"

void ClearVela::onEnable() {
    VelaRegistration::store(VelaRegistration::kNobody);
}
