/*
 * Records the address of each Ref made during cloning, forgets destroyed ones, then retargets the
 * survivors through original-to-copy pairs.
 */
#include "engine/core/Ref.h"

namespace engine {

void RefCopies::made(void* ref, Retarget retarget) {
    if (!making_) return;
    index_[ref] = made_.size();
    made_.push_back({ref, retarget});
}

void RefCopies::gone(void* ref) {
    if (const auto it = index_.find(ref); it != index_.end()) {
        // Blanked, not erased: index_ stores positions in made_, which an erase would shift.
        made_[it->second].ref = nullptr;
        index_.erase(it);
    }
    if (outer_) outer_->gone(ref);
}

void RefCopies::addCopy(const Object& original, Object& copy) {
    copies_[original.life_.get()] = {&original, &copy};
}

const RefCopies::Pair* RefCopies::copyOf(const char* life) const {
    const auto it = copies_.find(life);
    return it == copies_.end() ? nullptr : &it->second;
}

// Retargeting changes each Ref in place and constructs none, so made_ cannot grow during the loop.
void RefCopies::retargetAll() const {
    for (const Made& m : made_)
        if (m.ref) m.retarget(m.ref, *this);
}

}  // namespace engine
