#pragma once
// A node of the scene tree: a name, an active flag, a parent, ordered
// children and components.
//
// Objects are owned by the engine's World and live in a scene (the active
// scene or the one being built when made; children follow their root).
// Destruction is deferred to the end of the frame; until then the object
// still answers queries. Use Ref<GameObject> to keep a reference that reads
// as null once the object is freed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class World;

class GameObject : public Object {
public:
    // Makes an object in the running engine's world, under parent when given.
    static GameObject& create(std::string name, GameObject* parent = nullptr);
    // Copies original and its subtree (components through clone()), under
    // parent or as a root of the active scene. The copies wake at once when
    // active; an inactive template gives inactive copies.
    static GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    // Active itself, every ancestor active, and its scene loaded.
    bool activeInHierarchy() const;
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    GameObject& root();
    const std::vector<GameObject*>& children() const { return children_; }
    // Moves under parent (nullptr: a root of its scene) at index (-1: last).
    // Refused with an error when parent is this object or a descendant.
    bool setParent(GameObject* parent, int index = -1);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // A direct child by name, or a path of names separated by '/'.
    GameObject* findChild(std::string_view path) const;
    bool isDescendantOf(const GameObject& ancestor) const;

    // The scene this object belongs to.
    const std::string& scene() const;
    // Keeps this object's root (and so this object) through scene changes.
    void dontDestroyOnLoad();
    bool survivesSceneChange() const;

    // Frees the object and its subtree at the end of the frame.
    void destroy();
    bool destroyRequested() const { return destroyRequested_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>,
                      "addComponent<T>: T must derive from engine::Component");
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // Adds a component made elsewhere (used by instantiate).
    Component& addComponent(std::unique_ptr<Component> component) {
        return attach(std::move(component));
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (T* t = getComponent<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    World& world() const { return *world_; }

private:
    friend class World;
    GameObject(World& world, std::string name);
    Component& attach(std::unique_ptr<Component> component);
    void setSceneOfSubtree(const std::string& scene);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (includeInactive || activeInHierarchy())
            for (T* t : getComponents<T>()) out.push_back(t);
        for (GameObject* child : children_) child->collectInChildren<T>(out, includeInactive);
    }

    World* world_;
    std::string name_;
    std::string scene_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool pending_ = false;           // built by a scene load that has not been activated yet
    std::uint64_t pendingLoad_ = 0;  // that load (objects may leave its scene meanwhile)
    bool destroyRequested_ = false;
};

// Maps objects and components of an instantiated original to their copies.
class CloneMap {
public:
    GameObject* copyOf(const GameObject* original) const;
    Component* copyOf(const Component* original) const;
    // A reference into the copied subtree is turned into one to the copy;
    // any other reference is kept. instantiate has done so for every Ref the
    // copies hold already; this is for one that onCloned makes.
    template <class T>
    Ref<T> remap(const Ref<T>& ref) const {
        T* t = ref.get();
        if (!t) return ref;
        if constexpr (std::is_base_of_v<GameObject, T>) {
            if (GameObject* c = copyOf(t)) return Ref<T>(static_cast<T*>(c));
        } else {
            if (Component* c = copyOf(t)) return Ref<T>(static_cast<T*>(c));
        }
        return ref;
    }

private:
    friend class World;
    std::vector<std::pair<const GameObject*, GameObject*>> objects_;
    std::vector<std::pair<const Component*, Component*>> components_;
};

}  // namespace engine
