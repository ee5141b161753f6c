/*
 * Keeps the links of the object tree consistent and tells the world when a change may affect which
 * components are active. Parent and child point at each other, so a move edits both sides before
 * the world refreshes the subtree. Activity is not stored but found by walking up the parents on
 * each query. Creation, copying and destruction are handed to the world, and the CloneMap lookups
 * serve references that must follow a copy.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject& GameObject::create(std::string name, GameObject* parent) {
    return Engine::instance().world().create(std::move(name), parent);
}

GameObject& GameObject::instantiate(const GameObject& original, GameObject* parent) {
    return original.world().instantiate(original, parent);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->pending_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Set before the refresh, so that activeInHierarchy() already gives the new answer during it.
    activeSelf_ = active;
    world_->refreshSubtree(*this);
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

bool GameObject::isDescendantOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void GameObject::setSceneOfSubtree(const std::string& scene) {
    scene_ = scene;
    for (GameObject* c : children_) c->setSceneOfSubtree(scene);
}

bool GameObject::setParent(GameObject* parent, int index) {
    // A cycle would keep the walks up parent_, such as root(), from ever ending.
    if (parent == this || (parent && parent->isDescendantOf(*this))) {
        Log::error("GameObject '" + name_ +
                   "': cannot become a child of itself or of its own descendant");
        return false;
    }
    if (parent && parent->world_ != world_) {
        Log::error("GameObject '" + name_ + "': parent belongs to another world");
        return false;
    }
    // Unlinking comes first, so index counts the list without this object. Moving A to index 2
    // within A, B, C leaves B, C and then gives B, C, A. An object that becomes a root keeps its
    // scene.
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent) {
        auto& list = parent->children_;
        if (index < 0 || index > static_cast<int>(list.size()))
            index = static_cast<int>(list.size());
        list.insert(list.begin() + index, this);
        setSceneOfSubtree(parent->scene_);
    }
    // Moved out of a destroyed subtree: destroy() still holds, and this object
    // is no longer reached from the queued root, so it is queued itself.
    if (destroyRequested_ && !(parent && parent->destroyRequested_))
        world_->destroyQueue_.emplace_back(this);
    world_->refreshSubtree(*this);
    return true;
}

int GameObject::siblingIndex() const {
    if (parent_) {
        auto& list = parent_->children_;
        return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
    }
    // Roots have no shared child list, so the index counts the parentless objects of the same
    // scene that come earlier in the world's list.
    int i = 0;
    for (GameObject* o : world_->objects()) {
        if (o == this) return i;
        if (!o->parent_ && o->scene_ == scene_) ++i;
    }
    return i;
}

void GameObject::setSiblingIndex(int index) {
    if (!parent_) return;  // roots keep creation order
    auto& list = parent_->children_;
    std::erase(list, this);
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, this);
}

GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    // For "a/b" the first pass looks up "a" and leaves "b"; the second leaves nothing and ends the
    // loop. The first child with a matching name is taken without backtracking, so a later
    // namesake is not searched.
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (GameObject* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    // An empty path never moves from this object and gives null.
    return at == this ? nullptr : const_cast<GameObject*>(at);
}

const std::string& GameObject::scene() const {
    return scene_;
}

void GameObject::dontDestroyOnLoad() {
    root().setSceneOfSubtree(std::string(World::kPersistentScene));
}

bool GameObject::survivesSceneChange() const {
    return scene_ == World::kPersistentScene;
}

void GameObject::destroy() {
    world_->requestDestroy(*this);
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before the refresh, because gameObject() dereferences it and the refresh may run the
    // component's hooks before attach() returns.
    c.object_ = this;
    components_.push_back(std::move(component));
    world_->refresh(c);
    return c;
}

GameObject* CloneMap::copyOf(const GameObject* original) const {
    // Null means the object was not part of the copied subtree; remap() then keeps the original
    // reference.
    for (auto& [from, to] : objects_)
        if (from == original) return to;
    return nullptr;
}

Component* CloneMap::copyOf(const Component* original) const {
    for (auto& [from, to] : components_)
        if (from == original) return to;
    return nullptr;
}

}  // namespace engine
