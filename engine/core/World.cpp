#include "engine/core/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Task.h"

namespace engine {
namespace {

// Gives log messages the name of the derived component, since typeid on a reference to a
// polymorphic class yields the dynamic type. If demangling fails the raw name is used.
// __cxa_demangle allocates its result with malloc, hence std::free, which also accepts null.
std::string typeName(const Component& c) {
    const char* raw = typeid(c).name();
    int status = 0;
    char* pretty = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    std::string out = status == 0 && pretty ? pretty : raw;
    std::free(pretty);
    return out;
}

// Destruction that keeps requesting more destruction gives up after this many
// rounds in one frame; the rest waits for the next frame.
constexpr int kMaxDestroyRounds = 16;

}  // namespace

World::World(TaskScheduler& tasks) : tasks_(tasks) {}

// Clearing in the body lets the last hooks still see a whole World; members are destroyed only
// after it.
World::~World() {
    clear();
}

GameObject& World::create(std::string name, GameObject* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    // Stays valid after the move into objects_ below: the unique_ptr changes place, the object
    // does not.
    GameObject& o = *owned;
    if (parent) {
        o.scene_ = parent->scene_;
        o.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        // Only a root looks at the build target. A child always takes its parent's scene, even
        // during a load.
        o.scene_ = building_ ? buildTarget_ : activeScene_;
    }
    // Whatever its parent, an object made by a scene load sleeps until that
    // load is activated: one put under a live object must not wake mid-build.
    if (building_) {
        o.pending_ = true;
        o.pendingLoad_ = buildLoad_;
    }
    objects_.push_back(std::move(owned));
    return o;
}

GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    const RefCopies::Pause outerCopying;
    CloneMap map;
    RefCopies refs;
    // The original's shape is taken before the first copy is made: parent may
    // lie inside the original, and the copies must not be copied in turn.
    std::unordered_map<const GameObject*, std::vector<GameObject*>> shape;
    auto record = [&](auto& self, const GameObject& n) -> void {
        shape[&n] = n.children_;
        for (GameObject* child : n.children_) self(self, *child);
    };
    record(record, original);
    // Copies asleep first, so that no copy wakes before its siblings exist
    // and every reference can be remapped.
    auto copyNode = [&](auto& self, const GameObject& from, GameObject* under) -> GameObject& {
        GameObject& to = create(from.name_, under);
        if (!under) to.pending_ = true;
        to.activeSelf_ = from.activeSelf_;
        map.objects_.emplace_back(&from, &to);
        for (const auto& c : from.components_) {
            if (c->destroyRequested_) continue;
            // A throwing copy is left out like one that cannot be copied:
            // escaping here would leave the half-made copy asleep for good.
            std::unique_ptr<Component> copy;
            try {
                const RefCopies::Making making(refs);
                copy = c->clone();
            } catch (const std::exception& e) {
                Log::error("instantiate '" + from.name_ + "': copying " + typeName(*c) +
                           " failed: " + e.what());
                continue;
            } catch (...) {
                Log::error("instantiate '" + from.name_ + "': copying " + typeName(*c) + " failed");
                continue;
            }
            if (!copy) {
                Log::warning("instantiate '" + from.name_ + "': " + typeName(*c) +
                             " cannot be copied and is left out");
                continue;
            }
            copy->object_ = &to;
            map.components_.emplace_back(c.get(), copy.get());
            to.components_.push_back(std::move(copy));
        }
        for (GameObject* child : shape[&from]) self(self, *child, &to);
        return to;
    };
    const bool stayPending = !parent && building_;
    GameObject* made = nullptr;
    {
        const RefCopies::Recording recording(refs);
        made = &copyNode(copyNode, original, parent);
    }
    GameObject& top = *made;
    // Every Ref the copies hold into the original now points at its copy. A
    // Ref to a component whose clone() made another type keeps its target:
    // the part it points at need not sit at the same place in that copy.
    for (auto& [from, to] : map.objects_) refs.addCopy(*from, *to);
    for (auto& [from, to] : map.components_)
        if (typeid(*from) == typeid(*to)) refs.addCopy(*from, *to);
    refs.retargetAll();
    for (auto& [from, to] : map.components_) {
        try {
            to->onCloned(map);
        } catch (const std::exception& e) {
            Log::error("Exception in " + typeName(*to) + ".onCloned on '" + to->name() +
                       "': " + e.what());
        } catch (...) {
            Log::error("Exception in " + typeName(*to) + ".onCloned on '" + to->name() +
                       "': unknown exception");
        }
    }
    if (!parent) top.pending_ = stayPending;
    refreshSubtree(top);
    return top;
}

std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_) out.push_back(o.get());
    return out;
}

GameObject* World::find(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_)
        if (o->name_ == name && listed(*o, includeInactive)) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findAll(std::string_view name, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o->name_ == name && listed(*o, includeInactive)) out.push_back(o.get());
    return out;
}

// ---- lifecycle -------------------------------------------------------------

void World::refresh(Component& c) {
    if (!c.object_ || c.destroyed_) return;
    GameObject& o = *c.object_;
    // Nothing wakes once destroy() was called on it or its object: a
    // component that never woke gets no hook at all.
    if (!c.awoken_ && o.activeInHierarchy() && !c.destroyRequested_ && !o.destroyRequested_) {
        // Set before the hook, so an awake that triggers another refresh of this component does
        // not run a second time. Note that enabled_ is not tested: a disabled component on an
        // active object still wakes, it just gets no onEnable.
        c.awoken_ = true;
        call(c, "awake", &Component::awake);
    }
    // Re-read: awake may have changed the object or the component.
    const bool want = c.awoken_ && c.enabled_ && !c.destroyed_ && o.activeInHierarchy();
    // If awake threw, fault() has already cleared enabled_, so want is false, live_ is still
    // false, and neither branch runs: the component gets no onEnable and no onDisable.
    if (want && !c.live_ && !c.destroyRequested_ && !o.destroyRequested_) {
        c.live_ = true;
        call(c, "onEnable", &Component::onEnable);
    } else if (!want && c.live_) {
        c.live_ = false;
        call(c, "onDisable", &Component::onDisable);
        // After the hook, so tasks that onDisable itself started end too.
        c.stopAllTasks();
    }
}

void World::refreshSubtree(GameObject& o) {
    // Both lists are copied because hooks may add components or move children while they are
    // walked. The parent_ test then skips a child that a hook has moved elsewhere, as it no longer
    // belongs to this subtree.
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    const std::vector<GameObject*> children = o.children_;
    if (o.activeInHierarchy()) {
        for (Component* c : comps) refresh(*c);
        for (GameObject* child : children)
            if (child->parent_ == &o) refreshSubtree(*child);
    } else {
        for (GameObject* child : children)
            if (child->parent_ == &o) refreshSubtree(*child);
        for (Component* c : comps) refresh(*c);
    }
}

void World::call(Component& c, const char* hook, void (Component::*fn)()) {
    // Declared outside the try, so the depth is still raised while fault() runs in a handler, and
    // it drops again on every way out.
    HookScope scope(*this);
    try {
        (c.*fn)();
    } catch (const std::exception& e) {
        fault(c, hook, e.what());
    } catch (...) {
        fault(c, hook, "unknown exception");
    }
}

bool World::guard(Component& c, const char* what, const std::function<void()>& fn) {
    HookScope scope(*this);
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        fault(c, what, e.what());
    } catch (...) {
        fault(c, what, "unknown exception");
    }
    return false;
}

void World::fault(Component& c, const char* hook, const std::string& what) {
    // Leaving hooks are only logged: the component is already on its way out. This also bounds the
    // recursion. If update throws, fault() calls onDisable; if that throws too, the second fault()
    // returns here.
    const bool leaving =
        std::string_view(hook) == "onDisable" || std::string_view(hook) == "onDestroy";
    Log::error("Exception in " + typeName(c) + "." + hook + " on '" + c.name() + "': " + what +
               (leaving ? "" : "; the component is disabled"));
    if (leaving) return;
    // Cleared before onDisable runs, so a refresh triggered from that hook cannot switch the
    // component back on.
    c.enabled_ = false;
    if (c.live_) {
        c.live_ = false;
        call(c, "onDisable", &Component::onDisable);
    }
    c.stopAllTasks();
}

void World::taskFault(Component& c, std::exception_ptr error) {
    // "task" is not a leaving hook, so a task that throws disables its component just as a
    // throwing update does.
    fault(c, "task", describeException(error));
}

namespace {
// The destroy flags matter between the request and the flush, when the component still exists but
// must get no more frame hooks.
bool runnable(const Component& c) {
    return c.isActiveAndEnabled() && !c.destroyRequested() && !c.gameObject().destroyRequested();
}
}  // namespace

void World::startPass() {
    // Objects are fixed for the whole pass, but components are listed only when their object's
    // turn comes. So one that a start hook adds to a later object can still start in this pass,
    // while one added to the current object waits for the next.
    for (GameObject* o : objects()) {
        if (o->pending_ || !o->activeInHierarchy()) continue;
        std::vector<Component*> comps;
        for (auto& c : o->components_) comps.push_back(c.get());
        for (Component* c : comps)
            if (!c->started_ && runnable(*c)) {
                // Set before the call, so a start that throws is not tried again.
                c->started_ = true;
                call(*c, "start", &Component::start);
            }
    }
}

// Defines one frame pass. All components are gathered before the first hook runs, yet runnable()
// is asked again right before each call, so one that an earlier hook disabled or destroyed is
// skipped. The started_ test keeps updates from components that startPass() has not reached. #hook
// supplies the name that fault() logs.
#define QUILLON_PASS(pass, hook)                                                \
    void World::pass() {                                                        \
        std::vector<Component*> comps;                                          \
        for (const auto& o : objects_)                                          \
            if (!o->pending_)                                                   \
                for (auto& c : o->components_) comps.push_back(c.get());        \
        for (Component * c : comps)                                             \
            if (c->started_ && runnable(*c)) call(*c, #hook, &Component::hook); \
    }
QUILLON_PASS(fixedUpdatePass, fixedUpdate)
QUILLON_PASS(updatePass, update)
QUILLON_PASS(lateUpdatePass, lateUpdate)
#undef QUILLON_PASS

// ---- destruction -----------------------------------------------------------

void World::requestDestroy(GameObject& o) {
    // The mark covers the whole subtree, so destroying a child after its parent returns here.
    // Child first and parent second queues both, which is why the flush tests each Ref before
    // using it.
    if (o.destroyRequested_) return;
    // Like its per-frame hooks, a destroyed object's tasks end at once.
    auto mark = [](auto& self, GameObject& n) -> void {
        n.destroyRequested_ = true;
        for (auto& c : n.components_) c->stopAllTasks();
        for (GameObject* c : n.children_) self(self, *c);
    };
    mark(mark, o);
    destroyQueue_.emplace_back(&o);
}

void World::requestDestroy(Component& c) {
    if (c.destroyRequested_) return;
    c.destroyRequested_ = true;
    // Tasks stop now, but onDisable and onDestroy wait for flushDestroyed().
    c.stopAllTasks();
    destroyComponentQueue_.emplace_back(&c);
}

// Runs the last hooks of a subtree, children first, and frees nothing. Every onDisable of an
// object comes before its first onDestroy. The live_ and destroyed_ flags drop before their hooks,
// so a second call repeats none of them and serves only what was added since.
void World::teardown(GameObject& o) {
    for (GameObject* child : std::vector<GameObject*>(o.children_))
        if (child->parent_ == &o) teardown(*child);
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps)
        if (c->live_) {
            c->live_ = false;
            call(*c, "onDisable", &Component::onDisable);
            c->stopAllTasks();
        }
    // A component that never woke gets no onDestroy, to match the awake it never had.
    for (Component* c : comps)
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            call(*c, "onDestroy", &Component::onDestroy);
        }
    // Also marks those that never woke, so refresh() turns them away from here on, and ends tasks
    // the hooks above may have started.
    for (Component* c : comps) {
        c->destroyed_ = true;
        c->stopAllTasks();
    }
}

void World::freeSubtree(GameObject& o) {
    teardown(o);  // again: catches children added by the hooks of the first pass
    // Unlinked first, or the surviving parent would keep a dangling child pointer.
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
    std::unordered_set<const GameObject*> doomed;
    auto collect = [&](auto& self, const GameObject& n) -> void {
        doomed.insert(&n);
        for (GameObject* c : n.children_) self(self, *c);
    };
    collect(collect, o);
    // Move them out first: freeing runs destructors that may look at the world.
    std::vector<std::unique_ptr<GameObject>> dying;
    for (auto& p : objects_)
        if (doomed.count(p.get())) dying.push_back(std::move(p));
    // Moving the doomed out left null entries behind. They must be gone before the destructors
    // run, since loops over objects_ dereference each entry unchecked.
    std::erase_if(objects_, [](auto& p) { return !p; });
    dying.clear();
}

void World::flushDestroyed() {
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
        if (destroyQueue_.empty() && destroyComponentQueue_.empty()) return;
        // The queues are moved out so that requests made by hooks collect in fresh ones and are
        // served in the next round. The clear() is needed because a moved-from vector has no
        // guaranteed content.
        auto components = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c || !c->object_) continue;
            if (c->live_) {
                c->live_ = false;
                call(*c, "onDisable", &Component::onDisable);
            }
            c->stopAllTasks();
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                call(*c, "onDestroy", &Component::onDestroy);
            }
            c->destroyed_ = true;
            auto& list = c->object_->components_;
            // Looked up only now, as the hooks may have changed the list and moved its entries.
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                // Taken out of the list before it dies: the destructor runs at the end of this
                // block, when the list no longer holds the component.
                std::unique_ptr<Component> dying = std::move(*it);
                list.erase(it);
            }
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Two loops, so hooks of one queued object can still reach another queued in the same
        // round.
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) teardown(*o);
        for (auto& ref : objects)
            if (GameObject* o = ref.get()) freeSubtree(*o);
    }
    Log::warning("World: destruction still asks for more destruction; the rest waits a frame");
}

// Tears every root down first, then frees them, so no hook of one root sees
// another half freed.
void World::destroyRoots(const std::vector<Ref<GameObject>>& roots) {
    for (const auto& r : roots)
        if (GameObject* o = r.get()) {
            // Marks the subtree so that nothing in it wakes or updates while hooks run. It also
            // leaves an entry in destroyQueue_, which the flush skips once its Ref gives null.
            requestDestroy(*o);
            teardown(*o);
        }
    for (const auto& r : roots)
        if (GameObject* o = r.get()) freeSubtree(*o);
}

void World::destroyScene(const std::string& scene) {
    std::vector<Ref<GameObject>> roots;
    // Roots are gathered first because freeing changes objects_. Children go with their root,
    // whatever scene they name themselves.
    for (const auto& o : objects_)
        if (!o->parent_ && !o->pending_ && o->scene_ == scene) roots.emplace_back(o.get());
    destroyRoots(roots);
}

void World::destroyAllButPersistent() {
    // Names are copied, not referenced, since the objects that hold them are freed in the last
    // loop.
    std::vector<std::string> scenes;
    for (const auto& o : objects_)
        if (!o->parent_ && !o->pending_ && o->scene_ != kPersistentScene &&
            std::find(scenes.begin(), scenes.end(), o->scene_) == scenes.end())
            scenes.push_back(o->scene_);
    for (const auto& s : scenes) destroyScene(s);
}

void World::clear() {
    // A hook that cleared the world would free itself and the objects its
    // pass still walks.
    if (inHook()) {
        Log::error("World::clear: called from inside a component hook; ignored");
        return;
    }
    // Repeats because an onDestroy hook may create new objects. Sleeping roots of unfinished loads
    // are taken as well. What remains after the last round is freed below without teardown().
    for (int round = 0; round < kMaxDestroyRounds && !objects_.empty(); ++round) {
        std::vector<Ref<GameObject>> roots;
        for (const auto& o : objects_)
            if (!o->parent_) roots.emplace_back(o.get());
        destroyRoots(roots);
    }
    objects_.clear();
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
}

// ---- scenes ----------------------------------------------------------------

void World::setBuildTarget(std::string scene, std::uint64_t load) {
    buildTarget_ = std::move(scene);
    buildLoad_ = load;
    building_ = true;
}

void World::clearBuildTarget() {
    building_ = false;
    // Load ids start at 1, so 0 stands for no load. Objects already built stay asleep; only
    // activatePending() wakes them.
    buildLoad_ = 0;
    buildTarget_.clear();
}

void World::activatePending(std::uint64_t load) {
    // Not only roots: the builder may have moved one of its objects under
    // another. Waking a subtree twice is harmless.
    std::vector<Ref<GameObject>> woken;
    // All flags are cleared before the first hook runs, so a waking component can already find the
    // other objects of its load. Waking inside this loop could also let a hook grow objects_ under
    // the iterator.
    for (const auto& o : objects_)
        if (o->pending_ && o->pendingLoad_ == load) {
            o->pending_ = false;
            woken.emplace_back(o.get());
        }
    for (auto& r : woken)
        if (GameObject* o = r.get()) refreshSubtree(*o);
}

}  // namespace engine
