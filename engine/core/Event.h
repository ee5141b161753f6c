#pragma once
// Multicast callback list.
//
// Handlers run synchronously in subscription order. A dispatch works on a
// snapshot of the handler list, so subscribing or unsubscribing from inside a
// handler is safe and takes effect for the next dispatch. subscribe() returns a
// move-only Subscription that unsubscribes when reset or destroyed; either side
// may die first. An event that never had a subscriber costs no allocation, so
// short-lived objects (the computer's evaluation boards) can carry many.
//
// A copy of an event starts with no handlers: handlers subscribed from code
// belong to the object they were subscribed on, not to its copies
// (instantiate, evaluation boards).
//
// Who may fire: an event is declared as OwnedEvent<Owner, Args...>; only Owner
// can raise it, everyone else sees an Event<Args...> they can subscribe to.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            reset();
            cancel_ = std::move(o.cancel_);
            o.cancel_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Unsubscribes now; harmless if the event is gone already.
    void reset() {
        if (cancel_) {
            auto c = std::move(cancel_);
            cancel_ = nullptr;
            c();
        }
    }
    bool active() const { return static_cast<bool>(cancel_); }
    // Keeps the handler subscribed for the event's whole life.
    void release() { cancel_ = nullptr; }

private:
    template <class...>
    friend class Event;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    std::function<void()> cancel_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    [[nodiscard]] Subscription subscribe(Handler h) {
        if (!state_) state_ = std::make_shared<State>();
        const std::uint64_t id = state_->nextId++;
        auto next = std::make_shared<List>(*state_->list);
        next->push_back({id, std::make_shared<Handler>(std::move(h))});
        state_->list = std::move(next);
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->remove(id);
        });
    }

    std::size_t subscriberCount() const { return state_ ? state_->list->size() : 0; }
    bool empty() const { return subscriberCount() == 0; }

protected:
    // Firing and dropping every handler are the owner's; an Event<Args...>
    // on its own therefore cannot be fired by anyone (see OwnedEvent).
    // Fires the event; a no-op without subscribers.
    void operator()(Args... args) const {
        if (!state_ || state_->list->empty()) return;
        std::shared_ptr<const List> snapshot = state_->list;  // copy-on-write
        for (const auto& e : *snapshot) (*e.handler)(args...);
    }
    void clear() {
        if (state_) state_->list = std::make_shared<List>();
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Handler> handler;
    };
    using List = std::vector<Entry>;
    struct State {
        std::shared_ptr<const List> list = std::make_shared<List>();
        std::uint64_t nextId = 1;
        void remove(std::uint64_t id) {
            auto next = std::make_shared<List>();
            next->reserve(list->size());
            for (const auto& e : *list)
                if (e.id != id) next->push_back(e);
            list = std::move(next);
        }
    };
    std::shared_ptr<State> state_;
};

// An event only Owner can fire (operator()) or clear. Subscribers take it as
// Event<Args...>&. Friendship is not inherited: a subclass of Owner fires
// through a protected helper of Owner.
template <class Owner, class... Args>
class OwnedEvent : public Event<Args...> {
    friend Owner;
};

// Many subscriptions held together and dropped together. A copy starts empty,
// like a copied event.
class SubscriptionSet {
public:
    SubscriptionSet() = default;
    SubscriptionSet(const SubscriptionSet&) {}
    SubscriptionSet& operator=(const SubscriptionSet&) { return *this; }
    SubscriptionSet(SubscriptionSet&&) noexcept = default;
    SubscriptionSet& operator=(SubscriptionSet&&) noexcept = default;

    void add(Subscription s) { subs_.push_back(std::move(s)); }
    void clear() { subs_.clear(); }
    std::size_t size() const { return subs_.size(); }

private:
    std::vector<Subscription> subs_;
};

}  // namespace engine
