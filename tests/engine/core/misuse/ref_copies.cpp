// Only instantiate records the references made while it copies and points
// them at the copies. Built once per MISUSE case: each case from 1 on must
// fail to compile; case 0, references as game code uses them, must compile.
#include "engine/core/GameObject.h"

void keep(engine::GameObject& target, const engine::RefCopies* copies) {
    engine::Ref<engine::GameObject> ref = target;
    engine::Ref<engine::GameObject> again = ref;
    engine::Ref<engine::Component> none;
    (void)again;
    (void)none;
    (void)copies;
#if MISUSE == 1
    engine::RefCopies made;
#elif MISUSE == 2
    engine::RefCopies::Recording recording(*const_cast<engine::RefCopies*>(copies));
#elif MISUSE == 3
    engine::RefCopies::active_ = nullptr;
#elif MISUSE == 4
    copies->retargetAll();
#endif
}
