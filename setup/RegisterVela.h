#pragma once
// The control of the vela dialog: Register() makes the player whose name the
// label on this object shows the vela master of the next game ("Vela" there
// stands for the main player of the set-up), saves, and closes the dialog,
// which is the object two levels up (the control sits in a row of the dialog).
// Clear() forgets the registration.
//
// An empty label registers nobody: it is refused with a warning and the
// stored registration is kept.
#include "engine/core/Component.h"

class RegisterVela : public engine::CloneableComponent<RegisterVela> {
public:
    void Register();
    void Clear();
};
