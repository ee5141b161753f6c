#pragma once
// Callback lists and subscription sets held by interface components. A copy
// (instantiate) starts with no handlers: handlers subscribed from code belong
// to the object they were subscribed on.
#include <vector>

#include "engine/core/Event.h"

namespace engine {

template <class... Args>
class UiEvent : public Event<Args...> {
public:
    UiEvent() = default;
    UiEvent(const UiEvent&) : Event<Args...>() {}
    UiEvent& operator=(const UiEvent&) { return *this; }
};

class SubscriptionSet {
public:
    SubscriptionSet() = default;
    SubscriptionSet(const SubscriptionSet&) {}
    SubscriptionSet& operator=(const SubscriptionSet&) { return *this; }
    void add(Subscription s) { subs_.push_back(std::move(s)); }
    void clear() { subs_.clear(); }

private:
    std::vector<Subscription> subs_;
};

}  // namespace engine
