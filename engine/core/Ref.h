#pragma once
// Weak references to scene objects and components.
//
// Game code keeps references to other objects (scene data, singletons made on
// first use). A Ref reads as null once its target has been freed at the end of
// the frame in which it was destroyed, so "is my holder still there?" is a
// plain null test instead of a dangling pointer.
//
// GameObject::instantiate points the copies' Refs at the copies by itself:
// every Ref made while it copies a component (the fields, the elements of its
// containers, what its lambdas captured) belongs to the copy, and once the
// whole subtree exists each of them that points into the original is pointed
// at the matching copy; the others are kept. No component lists its
// references, so a new one cannot be left out. A reference held another way
// (a raw pointer, an index, state shared through a shared_ptr) is not seen.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class World;

// Base of GameObject and Component: carries the life token that Refs watch.
// A copy is a new object with a new identity.
class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) : life_(std::make_shared<char>(0)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

private:
    template <class>
    friend class Ref;
    friend class RefCopies;
    std::shared_ptr<char> life_;
};

// The Refs made while instantiate() copies components, and what to point
// them at. instantiate's own: game code cannot record or move references.
class RefCopies {
private:
    friend class World;
    template <class>
    friend class Ref;

    RefCopies() = default;
    RefCopies(const RefCopies&) = delete;
    RefCopies& operator=(const RefCopies&) = delete;

    // While it lives, a Ref destroyed on this thread drops its record; one
    // made is recorded only inside a Making. It spans the whole copying, not
    // just each clone(): what a failed copy threw (and a reference in it)
    // is freed after that clone() has returned.
    class Recording {
    public:
        explicit Recording(RefCopies& copies) : previous_(active_) {
            copies.outer_ = active_;
            active_ = &copies;
        }
        ~Recording() { active_ = previous_; }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        RefCopies* previous_;
    };
    // An instantiate inside another's copying (a copy constructor that
    // instantiates): what it copies and what its hooks make are not the
    // outer copy's, so the outer one records none of it meanwhile.
    class Pause {
    public:
        Pause() : copies_(active_), was_(copies_ && copies_->making_) {
            if (copies_) copies_->making_ = false;
        }
        ~Pause() {
            if (copies_) copies_->making_ = was_;
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        RefCopies* copies_;
        bool was_;
    };
    // The Refs made while it lives are the copy's: one clone().
    class Making {
    public:
        explicit Making(RefCopies& copies) : copies_(copies), was_(copies.making_) {
            copies.making_ = true;
        }
        ~Making() { copies_.making_ = was_; }
        Making(const Making&) = delete;
        Making& operator=(const Making&) = delete;

    private:
        RefCopies& copies_;
        bool was_;
    };

    using Retarget = void (*)(void* ref, const RefCopies& copies);
    struct Made {
        void* ref;  // nullptr once that Ref is gone
        Retarget retarget;
    };
    struct Pair {
        const Object* original;
        Object* copy;
    };

    void made(void* ref, Retarget retarget);
    void gone(void* ref);
    // The original is known by its life token, which a Ref holds whatever
    // the static type of its target.
    void addCopy(const Object& original, Object& copy);
    const Pair* copyOf(const char* life) const;
    // Points every recorded Ref that still exists at the copies; none may be
    // recording then.
    void retargetAll() const;

    static inline constinit thread_local RefCopies* active_ = nullptr;
    bool making_ = false;
    // The copying this one runs inside: a Ref destroyed now may be one of its.
    RefCopies* outer_ = nullptr;
    std::vector<Made> made_;
    std::unordered_map<const void*, std::size_t> index_;
    std::unordered_map<const char*, Pair> copies_;
};

template <class T>
class Ref {
public:
    Ref() { track(); }
    Ref(std::nullptr_t) { track(); }
    Ref(T* target) : ptr_(target) {
        if (target) life_ = static_cast<const Object*>(target)->life_;
        track();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.get()) {
        if (ptr_) life_ = static_cast<const Object*>(ptr_)->life_;
        track();
    }
    Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_) { track(); }
    Ref(Ref&& other) noexcept : ptr_(other.ptr_), life_(std::move(other.life_)) { track(); }
    Ref& operator=(const Ref&) = default;
    Ref& operator=(Ref&&) noexcept = default;
    ~Ref() {
        if (RefCopies* copies = RefCopies::active_) copies->gone(this);
    }

    // The target, or nullptr once it has been freed.
    T* get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    friend class RefCopies;

    void track() {
        if (RefCopies* copies = RefCopies::active_) copies->made(this, &retarget);
    }
    // The copy has the original's type (instantiate pairs only such), so T
    // sits at the same place in it; T may still be incomplete here, as in a
    // header that only declares it.
    static void retarget(void* self, const RefCopies& copies) {
        Ref& r = *static_cast<Ref*>(self);
        const std::shared_ptr<char> life = r.life_.lock();
        if (!life) return;
        const RefCopies::Pair* pair = copies.copyOf(life.get());
        if (!pair) return;
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(r.ptr_) -
                                      reinterpret_cast<std::uintptr_t>(pair->original);
        r.ptr_ = reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(pair->copy) + offset);
        r.life_ = static_cast<const Object*>(pair->copy)->life_;
    }

    T* ptr_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine
