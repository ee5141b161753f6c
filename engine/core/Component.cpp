/*
 * Ties a component's active state and its tasks to the object and world it belongs to. Tasks run
 * on the world's scheduler under an owner id taken at the first startTask(), and stopping,
 * counting and destruction all go through that id. Enabling and destroying are passed to the
 * world.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

// The scheduler and owner id are not copied, so destroying a copy leaves the original's tasks
// running.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() {
    if (scheduler_ && taskOwner_) scheduler_->stopOwner(taskOwner_);
}

const std::string& Component::name() const {
    static const std::string none;
    return object_ ? object_->name() : none;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (object_) object_->world().refresh(*this);
}

bool Component::isActiveAndEnabled() const {
    return object_ && enabled_ && awoken_ && !destroyed_ && object_->activeInHierarchy();
}

void Component::destroy() {
    if (object_) object_->world().requestDestroy(*this);
}

TaskHandle Component::startTask(Task task) {
    // The first test also proves object_ is set, which the dereferences after it rely on.
    if (!isActiveAndEnabled() || destroyRequested_ || object_->destroyRequested()) {
        Log::warning("Task not started: a component of '" + name() + "' is not active");
        return {};
    }
    if (!scheduler_) scheduler_ = &object_->world().tasks();
    if (!taskOwner_) taskOwner_ = scheduler_->newOwnerId();
    // A Ref instead of `this`, because the task's error may arrive after the component is gone.
    Ref<Component> self(this);
    World::HookScope scope(object_->world());  // it runs up to its first suspension now
    return scheduler_->start(std::move(task), taskOwner_, [self](std::exception_ptr error) {
        if (Component* c = self.get(); c && c->object_) c->object_->world().taskFault(*c, error);
    });
}

void Component::stopAllTasks() {
    if (scheduler_ && taskOwner_) scheduler_->stopOwner(taskOwner_);
}

std::size_t Component::runningTaskCount() const {
    return scheduler_ && taskOwner_ ? scheduler_->runningCount(taskOwner_) : 0;
}

Engine& Component::engine() {
    return Engine::instance();
}
Time& Component::time() {
    return Engine::instance().time();
}
SceneManager& Component::scenes() {
    return Engine::instance().scenes();
}

}  // namespace engine
