/*
 * Checks the order in which an object's hooks run through waking, frames, reparenting,
 * destruction, copying and faults. The fixture owns an engine and a trace; its tests build objects
 * whose Recorder components append each hook to that trace, step frames by hand, and compare the
 * joined lines with an exact expected sequence. Since the whole trace is compared, a test clears
 * it once its setup is done. Waking, enabling and disabling show up in the trace during the call
 * that causes them, while starting and tearing down need a frame, so a test must step one before
 * it checks for those.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/engine/core/Recorder.h"

using engine::Engine;
using engine::GameObject;

namespace {

struct Lifecycle : ::testing::Test {
    Trace trace;  // outlives the engine, whose shutdown still writes to it
    // GameObject::create is given no world, yet the objects it makes are counted in this engine's
    // world, so the engine has to exist before make() is called.
    Engine engine;

    // The active state is set before the Recorder is added, so an inactive object stays silent. On
    // an active one, awake and onEnable run inside addComponent, before the caller gets the object
    // back. Callbacks for those two hooks therefore can't be set on the result of an active
    // make(); create the object inactive, set them, then activate it.
    GameObject& make(const char* name, GameObject* parent = nullptr, bool active = true) {
        GameObject& o = GameObject::create(name, parent);
        o.setActive(active);
        o.addComponent<Recorder>(&trace);
        return o;
    }
    void frame() { engine.runFrame(1.0 / 60.0); }
    // Frames without the per-frame hooks in the trace.
    void quietFrames(int n) {
        // Mutes update, fixedUpdate and lateUpdate only. A pending start and the teardown hooks
        // are still traced, which is why tests step one quiet frame and then clear the trace to
        // get the starts out of the way. An onUpdate callback still runs while muted. Inactive
        // objects are included.
        for (auto* r : engine.world().findComponents<Recorder>(true)) r->recordUpdates = false;
        for (int i = 0; i < n; ++i) frame();
        // Searches again because the frames may have freed or added recorders. It sets the flag to
        // true on each one it finds, also on those a test had muted itself, so a test that wants a
        // recorder muted must do so after its last quietFrames.
        for (auto* r : engine.world().findComponents<Recorder>(true)) r->recordUpdates = true;
    }
};

// Waking happens when the component is added, but start waits for the first frame, where it comes
// just before update. In a frame that owes a fixed step, fixedUpdate runs ahead of update.
TEST_F(Lifecycle, NewObjectWakesAtOnceAndStartsBeforeItsFirstUpdate) {
    GameObject& a = make("A");
    a.getComponent<Recorder>()->recordFixedSteps = true;
    EXPECT_EQ(trace.joined(), "A.awake A.onEnable");
    trace.clear();
    frame();
    frame();
    // The first fixed step is owed at 0.02 s, in the second frame (0.033 s).
    EXPECT_EQ(trace.joined(), "A.start A.update A.lateUpdate A.fixedUpdate A.update A.lateUpdate");
    EXPECT_TRUE(a.getComponent<Recorder>()->isActiveAndEnabled());
}

TEST_F(Lifecycle, ActivationWakesParentsFirstAndDeactivationDisablesChildrenFirst) {
    GameObject& root = make("Root", nullptr, false);
    GameObject& child = make("Child", &root);
    make("Grandchild", &child);
    // Inactive in its own right, so it stays asleep when the root is activated; no Sibling line
    // may appear in any of the traces below.
    make("Sibling", &root, false);
    GameObject& second = GameObject::create("Root");  // second component order check
    (void)second;
    EXPECT_EQ(trace.joined(), "") << "nothing under an inactive root wakes";

    root.setActive(true);
    EXPECT_EQ(trace.joined(),
              "Root.awake Root.onEnable Child.awake Child.onEnable Grandchild.awake "
              "Grandchild.onEnable");
    trace.clear();

    root.setActive(false);
    // Disabling walks the tree in the reverse direction of waking, so a child's onDisable still
    // runs while its parent is enabled.
    EXPECT_EQ(trace.joined(), "Grandchild.onDisable Child.onDisable Root.onDisable");
    trace.clear();

    root.setActive(true);  // awake only once
    EXPECT_EQ(trace.joined(), "Root.onEnable Child.onEnable Grandchild.onEnable");
}

TEST_F(Lifecycle, ComponentsOfOneObjectRunInTheOrderAdded) {
    GameObject& o = GameObject::create("O");
    o.setActive(false);
    o.addComponent<Recorder>(&trace, "first");
    o.addComponent<Recorder>(&trace, "second");
    o.setActive(true);
    EXPECT_EQ(trace.joined(), "first.awake first.onEnable second.awake second.onEnable");
    trace.clear();
    // Toggling one component calls its hooks at once, without a frame, and leaves "second"
    // untouched.
    o.getComponents<Recorder>()[0]->setEnabled(false);
    o.getComponents<Recorder>()[0]->setEnabled(true);
    EXPECT_EQ(trace.joined(), "first.onDisable first.onEnable");
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrameAndGoesChildrenFirst) {
    GameObject& root = make("Root");
    make("Child", &root);
    quietFrames(1);
    // A weak handle taken before the destruction: it must read as empty once the object is freed
    // at the end of the frame.
    engine::Ref<GameObject> ref(root);
    trace.clear();

    bool destroyedInUpdate = false;
    // The recorder traces "Root.update" before it runs this callback, so that line appears
    // although the object is destroyed inside it. Child updates after Root and has no update line,
    // which shows that destroy() takes effect on the whole subtree within the same pass.
    root.getComponent<Recorder>()->onUpdate = [&](Recorder& r) {
        if (!destroyedInUpdate) r.gameObject().destroy();
        destroyedInUpdate = true;
    };
    frame();
    // Once destroyed, an object gets no more per-frame hooks; it is torn down
    // at the end of the frame.
    EXPECT_EQ(trace.joined(),
              "Root.update Child.onDisable Child.onDestroy Root.onDisable Root.onDestroy");
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.world().objectCount(), 0u);
}

// Waking is immediate even in the middle of a pass, but the passes of that frame leave the new
// object out: New has no lateUpdate in the first frame. In the second frame its start runs before
// the update of any object, including the older Spawner.
TEST_F(Lifecycle, ObjectsMadeDuringAPassJoinTheNextFrame) {
    GameObject& spawner = make("Spawner");
    quietFrames(1);
    trace.clear();
    int spawned = 0;
    spawner.getComponent<Recorder>()->onUpdate = [&](Recorder&) {
        // The counter lets only the first update spawn; without it the second frame would make
        // another object and lengthen the trace.
        if (spawned++ == 0) make("New");
    };
    frame();
    frame();
    EXPECT_EQ(trace.joined(),
              "Spawner.update New.awake New.onEnable Spawner.lateUpdate "
              "New.start Spawner.update New.update Spawner.lateUpdate New.lateUpdate");
}

TEST_F(Lifecycle, HooksMayDestroyOrDeactivateOthersDuringAPass) {
    // The creation order matters: Killer updates first, so the other two have not had their update
    // when it acts on them.
    GameObject& killer = make("Killer");
    GameObject& victim = make("Victim");
    GameObject& sleeper = make("Sleeper");
    quietFrames(1);
    trace.clear();
    killer.getComponent<Recorder>()->onUpdate = [&](Recorder&) {
        victim.destroy();
        sleeper.setActive(false);
    };
    // Set after quietFrames, which would have turned it back on. The callback still runs; only the
    // Killer lines are kept out of the trace.
    killer.getComponent<Recorder>()->recordUpdates = false;
    frame();
    // Victim is destroyed first in the callback, yet Sleeper comes first in the trace:
    // deactivation calls onDisable on the spot, while the hooks of a destroyed object wait for the
    // end of the frame.
    EXPECT_EQ(trace.joined(), "Sleeper.onDisable Victim.onDisable Victim.onDestroy")
        << "a destroyed object gets no more updates; an inactive one none at all";
}

// Only the loop steps frames and frees objects wholesale: a hook that tries
// (to wait by hand, or to reset the game) would free objects, itself
// included, that the pass it runs in is still walking.
struct ReentryCase {
    const char* name;
    std::function<void(Engine&)> call;
    // Text that the logged error must contain. The closing colon matters: without it, the text for
    // run would also match a message from runFrame.
    const char* logged;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as ReentryCase.
void PrintTo(const ReentryCase& c, std::ostream* os) {
    *os << c.name;
}

class Reentry : public Lifecycle, public ::testing::WithParamInterface<ReentryCase> {};

// Each case makes the forbidden call twice, once from update inside a frame and once from onEnable
// outside one. Both must leave the frame count and the objects alone and log an error.
TEST_P(Reentry, AHookCannotStepTheFrameNorClearTheWorld) {
    GameObject& caller = make("Caller");
    GameObject& victim = make("Victim");
    quietFrames(1);
    trace.clear();
    engine::LogCapture log;
    const auto frames = engine.time().frameCount();
    caller.getComponent<Recorder>()->recordUpdates = false;
    bool called = false;
    caller.getComponent<Recorder>()->onUpdate = [&](Recorder& r) {
        // Exchange returns the old value, so only the first update goes on. If the call did step a
        // frame, this hook would be entered again, and the flag keeps that from recursing without
        // end.
        if (std::exchange(called, true)) return;
        // Destroyed before the call, so there is an object waiting to be freed at the moment the
        // hook tries to step the frame or clear the world.
        victim.destroy();
        GetParam().call(r.engine());
    };
    victim.getComponent<Recorder>()->recordUpdates = false;
    frame();
    // Only the frame stepped by the test counts; one more would mean that the hook's call had got
    // through.
    EXPECT_EQ(engine.time().frameCount(), frames + 1);
    EXPECT_EQ(trace.joined(), "Victim.onDisable Victim.onDestroy")
        << "the victim goes at the end of the frame, like any destroyed object";
    EXPECT_EQ(engine.world().objectCount(), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, GetParam().logged));

    // Outside a frame, a hook (here onEnable) is refused the same way.
    trace.clear();
    // Without this, the message from the first half would satisfy the second check.
    log.clear();
    GameObject& late = GameObject::create("Late");
    late.setActive(false);
    // The object is inactive at this point, so adding the recorder wakes nothing and the callback
    // is in place before setActive(true) runs onEnable.
    late.addComponent<Recorder>(&trace).onEnableDo = [&](Recorder& r) {
        GetParam().call(r.engine());
    };
    late.setActive(true);
    EXPECT_EQ(engine.time().frameCount(), frames + 1);
    // Caller from the first half, plus Late.
    EXPECT_EQ(engine.world().objectCount(), 2u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, GetParam().logged));
}

// The name of each case becomes part of the test's name, so it must be unique here and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, Reentry,
    ::testing::Values(ReentryCase{"runFrame", [](Engine& e) { e.runFrame(1.0 / 60.0); },
                                  "Engine::runFrame:"},
                      ReentryCase{"run",
                                  [](Engine& e) {
                                      engine::HeadlessBackend backend;
                                      e.run(backend, 1);
                                  },
                                  "Engine::run:"},
                      ReentryCase{"clear", [](Engine& e) { e.world().clear(); }, "World::clear:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, AChildMovedOutOfADestroyedObjectIsStillDestroyed) {
    GameObject& square = make("Square");
    GameObject& piece = make("Piece", &square);
    GameObject& board = make("Board");
    quietFrames(1);
    trace.clear();
    square.destroy();
    piece.setParent(&board);  // too late: destroy() covered the whole subtree
    quietFrames(1);
    // Square comes first here, unlike the usual children-first order, because Piece is no longer
    // its child when the teardown runs.
    EXPECT_EQ(trace.joined(), "Square.onDisable Square.onDestroy Piece.onDisable Piece.onDestroy");
    EXPECT_TRUE(board.children().empty());
    EXPECT_EQ(engine.world().objectCount(), 1u);
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    GameObject& hidden = make("Hidden", nullptr, false);
    GameObject& o = make("O");
    trace.clear();
    EXPECT_TRUE(o.setParent(&hidden));
    // O was already awake and enabled, so losing its active parent costs it just an onDisable,
    // called from within setParent.
    EXPECT_EQ(trace.joined(), "O.onDisable");
    // O is already a child of Hidden, so this would make each the ancestor of the other. setParent
    // reports the refusal by returning false and leaves the existing link as it was.
    EXPECT_FALSE(hidden.setParent(&o)) << "a cycle is refused";
    EXPECT_EQ(o.parent(), &hidden);
}

TEST_F(Lifecycle, ComponentDestroyRemovesOnlyThatComponent) {
    GameObject& o = make("O");
    o.addComponent<Recorder>(&trace, "extra");
    quietFrames(1);
    trace.clear();
    // Lookups return components in the order added, so index 1 is "extra". It drops out of lookups
    // at once, but its hooks run and its slot is freed only at the end of the next frame.
    o.getComponents<Recorder>()[1]->destroy();
    EXPECT_EQ(o.getComponents<Recorder>().size(), 1u) << "a destroyed component is not found";
    quietFrames(1);
    EXPECT_EQ(trace.joined(), "extra.onDisable extra.onDestroy");
    EXPECT_EQ(o.components().size(), 1u);
}

// A task that doesn't finish by itself, so a running count of zero can't come from it having
// completed.
engine::Task forever() {
    for (;;) co_await engine::nextFrame();
}

TEST_F(Lifecycle, ADestroyedObjectIsNotEnabledAgainNorStartsTasks) {
    GameObject& o = make("O");
    // Starts as true so that the final check fails if onDisable was not called at all.
    bool taskStarted = true;
    o.getComponent<Recorder>()->onDisableDo = [&](Recorder& r) {
        taskStarted = r.startTask(forever()).running();
    };
    o.destroy();
    o.setActive(false);
    o.setActive(true);
    quietFrames(1);
    // The activation after destroy() adds no second onEnable, and there is just one onDisable even
    // though the object was both deactivated and torn down.
    EXPECT_EQ(trace.joined(), "O.awake O.onEnable O.onDisable O.onDestroy");
    EXPECT_FALSE(taskStarted);
    EXPECT_EQ(engine.tasks().runningCount(), 0u);
}

// Once destroy() was called, nothing under that object wakes any more: a
// component that never woke gets no hook at all, not even onDestroy.
TEST_F(Lifecycle, NothingWakesUnderAnObjectAlreadyDestroyed) {
    struct Case {
        const char* name;
        std::function<void(Lifecycle&)> run;
    };
    const Case cases[] = {
        {"parentDestroyedInItsOnEnable",
         [](Lifecycle& t) {
             GameObject& p = t.make("P", nullptr, false);
             // Parents wake first, so this destroys P before the activation reaches its child
             // Late, which must then be skipped.
             p.getComponent<Recorder>()->onEnableDo = [](Recorder& r) { r.gameObject().destroy(); };
             t.make("Late", &p);
             p.setActive(true);
         }},
        {"componentAddedAfterDestroy",
         [](Lifecycle& t) {
             GameObject& o = GameObject::create("P");
             o.destroy();
             // The tag makes this recorder write "Late." although its object is named P, so that
             // the one search below serves all the cases.
             o.addComponent<Recorder>(&t.trace, "Late");
         }},
        {"inactiveObjectActivatedAfterDestroy",
         [](Lifecycle& t) {
             GameObject& o = t.make("Late", nullptr, false);
             o.destroy();
             o.setActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        c.run(*this);
        quietFrames(1);
        // Only lines from "Late" are forbidden; in the first case P itself does wake and leaves
        // its own lines in the trace.
        EXPECT_EQ(trace.joined().find("Late."), std::string::npos) << trace.joined();
        EXPECT_EQ(engine.world().objectCount(), 0u);
    }
}

TEST_F(Lifecycle, InstantiateCopiesTheSubtreeAndWakesItAfterTheCopy) {
    struct Link : engine::CloneableComponent<Link> {
        engine::Ref<GameObject> target;   // into the template's own subtree
        engine::Ref<GameObject> outside;  // elsewhere
        // Called on the copy with the map from originals to copies. remap returns the copy of an
        // object inside the template and hands back a reference to anything else unchanged, so it
        // can be applied to both fields.
        void onCloned(const engine::CloneMap& map) override {
            target = map.remap(target);
            outside = map.remap(outside);
        }
    };
    GameObject& other = GameObject::create("Other");
    GameObject& tmpl = make("Row", nullptr, false);
    GameObject& label = make("Label", &tmpl);
    Link& link = tmpl.addComponent<Link>();
    link.target = label;
    link.outside = other;
    trace.clear();

    GameObject& copy = GameObject::instantiate(tmpl);
    EXPECT_EQ(trace.joined(), "") << "an inactive template gives inactive copies";
    copy.setActive(true);
    EXPECT_EQ(trace.joined(), "Row.awake Row.onEnable Label.awake Label.onEnable");
    ASSERT_NE(copy.findChild("Label"), nullptr);
    EXPECT_NE(copy.findChild("Label"), &label);
    Link* copied = copy.getComponent<Link>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->target.get(), copy.findChild("Label"));
    EXPECT_EQ(copied->outside.get(), &other);
    // The copied recorder holds the same trace pointer as the original, which is why the hooks of
    // the copies show up in this trace.
    EXPECT_EQ(copy.findChild("Label")->getComponent<Recorder>()->trace, &trace) << "fields copied";
}

// A component that lists none of its references: instantiate finds them all,
// whatever holds them, and leaves alone those that point outside the copy.
struct Marked {
    int mark = 7;  // puts the component's own part away from the start of Tinted
};
// Marked is the first base, so the component part lies at an offset within the object, and a
// Tinted pointer and a Component pointer to it differ in address. Redirecting a reference without
// the proper cast would give a wrong pointer, which reading mark through the reference would
// expose.
struct Tinted : Marked, engine::CloneableComponent<Tinted> {};
struct Holder : engine::CloneableComponent<Holder> {
    struct Pair {
        engine::Ref<GameObject> first, second;
    };
    engine::Ref<GameObject> child;
    engine::Ref<GameObject> self;
    engine::Ref<Tinted> tinted;
    engine::Ref<engine::Component> asBase;  // the same target seen as a plain component
    std::array<engine::Ref<GameObject>, 2> row;
    std::vector<engine::Ref<GameObject>> many;
    std::optional<Pair> pair;
    std::function<GameObject*()> find;
    engine::Ref<GameObject> outside;
    engine::Ref<engine::Component> leftOut;  // its component is not copied
    engine::Ref<GameObject> none;
};

TEST_F(Lifecycle, InstantiatePointsEveryReferenceOfTheCopiesAtTheCopies) {
    // Derives from Component directly and provides no clone, so instantiate leaves it out. A
    // reference to it has no copy to move to and must keep pointing at the original.
    struct Uncopied : engine::Component {};
    GameObject& other = GameObject::create("Other");
    GameObject& tmpl = GameObject::create("Row");
    GameObject& a = GameObject::create("A", &tmpl);
    GameObject& b = GameObject::create("B", &a);
    Tinted& tinted = b.addComponent<Tinted>();
    Uncopied& uncopied = a.addComponent<Uncopied>();
    Holder& h = tmpl.addComponent<Holder>();
    h.child = a;
    h.self = tmpl;
    h.tinted = tinted;
    h.asBase = &tinted;
    h.row = {&a, &b};
    // Even positions refer to B and odd ones to A, so the check further down also catches
    // references that were redirected to the wrong object.
    for (int i = 0; i < 40; ++i) h.many.push_back(i % 2 ? &a : &b);
    h.pair = Holder::Pair{&b, &other};
    // The reference lives inside the closure, where no other code can reach it by name; the copy
    // of h.find must still return the new B.
    h.find = [r = engine::Ref<GameObject>(&b)] { return r.get(); };
    h.outside = other;
    h.leftOut = &uncopied;

    GameObject& copy = GameObject::instantiate(tmpl);
    GameObject* ca = copy.findChild("A");
    GameObject* cb = copy.findChild("A/B");
    ASSERT_TRUE(ca && cb && ca != &a && cb != &b);
    Tinted* ct = cb->getComponent<Tinted>();
    const Holder* c = copy.getComponent<Holder>();
    ASSERT_TRUE(c && ct);
    EXPECT_EQ(c->child.get(), ca);
    EXPECT_EQ(c->self.get(), &copy);
    EXPECT_EQ(c->tinted.get(), ct);
    EXPECT_EQ(c->tinted->mark, 7);
    // The cast applies the offset of the component part, so this compares the address that a plain
    // component reference should hold.
    EXPECT_EQ(c->asBase.get(), static_cast<engine::Component*>(ct));
    EXPECT_EQ(c->row[0].get(), ca);
    EXPECT_EQ(c->row[1].get(), cb);
    ASSERT_EQ(c->many.size(), 40u);
    for (std::size_t i = 0; i < c->many.size(); ++i)
        EXPECT_EQ(c->many[i].get(), i % 2 ? ca : cb) << i;
    ASSERT_TRUE(c->pair);
    EXPECT_EQ(c->pair->first.get(), cb);
    EXPECT_EQ(c->pair->second.get(), &other);
    EXPECT_EQ(c->find(), cb) << "a lambda's captured reference";
    EXPECT_EQ(c->outside.get(), &other);
    EXPECT_EQ(c->leftOut.get(), &uncopied);
    EXPECT_EQ(c->none.get(), nullptr);
    EXPECT_EQ(h.child.get(), &a) << "the original keeps its own";
    EXPECT_EQ(h.find(), &b);

    // The copied references follow their targets' lives like any other.
    cb->destroy();
    // The destroyed copy is freed at the end of this frame; until then it is only marked. The
    // references in the copy then read as null, while the original's still reach the original
    // Tinted.
    frame();
    EXPECT_EQ(c->tinted.get(), nullptr);
    EXPECT_EQ(c->find(), nullptr);
    EXPECT_EQ(h.tinted.get(), &tinted);
}

TEST_F(Lifecycle, ReferencesAConstructorMakesWhileCopyingArePointedAtTheCopiesToo) {
    // A copy constructor that builds its list anew, growing it one at a time
    // (so the references move as the list grows) and dropping a temporary.
    struct Rebuilds : engine::CloneableComponent<Rebuilds> {
        std::vector<engine::Ref<GameObject>> list;
        Rebuilds() = default;
        // Copies only the base and fills the list by hand, so each reference in it is made during
        // the copying, and not by a member-wise copy of the vector.
        Rebuilds(const Rebuilds& other) : CloneableComponent(other) {
            for (const auto& r : other.list) {
                // Dies at the end of each turn of the loop. Whatever keeps track of references
                // during the copying must drop it, and follow the list's elements when push_back
                // moves them to a larger buffer.
                engine::Ref<GameObject> temporary = r;
                list.push_back(temporary);
            }
        }
    };
    GameObject& tmpl = GameObject::create("Row");
    std::vector<GameObject*> cells;
    // All nine share one name, so the copies are told apart by their position among the children,
    // which has to match the original order.
    for (int i = 0; i < 9; ++i) cells.push_back(&GameObject::create("Cell", &tmpl));
    auto& r = tmpl.addComponent<Rebuilds>();
    for (GameObject* cell : cells) r.list.push_back(cell);

    GameObject& copy = GameObject::instantiate(tmpl);
    const auto& list = copy.getComponent<Rebuilds>()->list;
    ASSERT_EQ(list.size(), cells.size());
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].get(), copy.children()[i]) << i;
}

// A copy that fails with a reference in its exception: the exception is gone
// (caught and freed by instantiate) before the references of the copies are
// moved, and moving its reference then wrote into freed memory (the
// sanitized tests report it).
struct RefusedCopy : std::runtime_error {
    engine::Ref<GameObject> where;
    // Built from the original's target while the copying is under way, so it is one of the
    // references made during the copy, but it lives only as long as the exception.
    explicit RefusedCopy(GameObject* o) : std::runtime_error("refused"), where(o) {}
};
struct RefusesToBeCopied : engine::CloneableComponent<RefusesToBeCopied> {
    engine::Ref<GameObject> at;
    RefusesToBeCopied() = default;
    RefusesToBeCopied(const RefusesToBeCopied& other) : CloneableComponent(other) {
        throw RefusedCopy(other.at.get());
    }
};

TEST_F(Lifecycle, ACopyThrowingAReferenceLeavesTheOtherReferencesRight) {
    GameObject& tmpl = GameObject::create("Row");
    GameObject& cell = GameObject::create("Cell", &tmpl);
    // Three components give three failed copies in one instantiate, each with its own exception
    // and reference.
    for (int i = 0; i < 3; ++i) cell.addComponent<RefusesToBeCopied>().at = cell;
    Holder& h = tmpl.addComponent<Holder>();
    h.child = cell;
    engine::LogCapture log;

    GameObject& copy = GameObject::instantiate(tmpl);
    GameObject* cc = copy.findChild("Cell");
    ASSERT_NE(cc, nullptr);
    // A component whose copy throws is missing from the result and logged as an error, but its
    // object and the components elsewhere in the template are still copied.
    EXPECT_EQ(cc->getComponent<RefusesToBeCopied>(), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "refused"));
    ASSERT_NE(copy.getComponent<Holder>(), nullptr);
    EXPECT_EQ(copy.getComponent<Holder>()->child.get(), cc);
    EXPECT_EQ(h.child.get(), &cell);
}

// A copy constructor that instantiates another template: that copy and what
// its hooks make are not the outer copy's, so the outer copying must not move
// their references.
struct Watches : engine::CloneableComponent<Watches> {
    engine::Ref<GameObject> target;
    std::vector<engine::Ref<GameObject>> seen;

protected:
    // Takes a new reference at the moment of waking. For a spawned copy that moment falls inside
    // the outer instantiate.
    void awake() override { seen.push_back(target); }
};
struct SpawnsWhenCopied : engine::CloneableComponent<SpawnsWhenCopied> {
    engine::Ref<GameObject> prefab;
    engine::Ref<GameObject> spawned;
    SpawnsWhenCopied() = default;
    SpawnsWhenCopied(const SpawnsWhenCopied& other) : CloneableComponent(other) {
        // Runs a whole second instantiate, including the waking of its result, while the outer one
        // is still copying the component.
        if (GameObject* p = other.prefab.get()) spawned = GameObject::instantiate(*p);
    }
};

TEST_F(Lifecycle, AnInstantiateInsideACopyKeepsItsOwnReferences) {
    GameObject& tmpl = GameObject::create("Row");
    GameObject& cell = GameObject::create("Cell", &tmpl);
    GameObject& prefab = GameObject::create("Prefab");
    // The prefab is active, so its own awake runs inside addComponent, before target is set, and
    // records an empty reference. The spawned copy takes over that list and its awake adds Cell,
    // which is why the last entry is the one checked below. Cell belongs to the outer template, so
    // an outer copying that mistook these references for its own would move them to the new Cell.
    prefab.addComponent<Watches>().target = cell;
    tmpl.addComponent<SpawnsWhenCopied>().prefab = prefab;

    GameObject& copy = GameObject::instantiate(tmpl);
    const auto* s = copy.getComponent<SpawnsWhenCopied>();
    ASSERT_TRUE(s && s->spawned);
    GameObject& spawned = *s->spawned.get();
    ASSERT_NE(&spawned, &prefab);
    const Watches* w = spawned.getComponent<Watches>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->target.get(), &cell) << "the spawned copy points outside its template";
    ASSERT_FALSE(w->seen.empty());
    EXPECT_EQ(w->seen.back().get(), &cell) << "what its awake made during the outer copying";
}

TEST_F(Lifecycle, InstantiateUnderTheOriginalOrItsDescendantCopiesTheOriginalOnly) {
    // Spawning a copy inside the template itself must not copy the copy.
    for (const char* under : {"Row", "Row/Cell"}) {
        // Names the parent being tried in any failure message of this round.
        SCOPED_TRACE(under);
        GameObject& tmpl = GameObject::create("Row");
        GameObject::create("Cell", &tmpl);
        // One side is made a std::string because comparing two C strings with == would compare
        // their addresses.
        GameObject* parent = std::string(under) == "Row" ? &tmpl : tmpl.findChild("Cell");
        const std::size_t before = engine.world().objectCount();
        GameObject& copy = GameObject::instantiate(tmpl, parent);
        // Row with Cell is two objects, so the count grows by two wherever the copy is placed. If
        // the walk ran into the copy it had just made, the count would be higher and the copied
        // Cell could have children.
        EXPECT_EQ(engine.world().objectCount(), before + 2) << "the copy and its one child";
        EXPECT_EQ(copy.parent(), parent);
        ASSERT_EQ(copy.children().size(), 1u);
        EXPECT_EQ(copy.children()[0]->name(), "Cell");
        EXPECT_TRUE(copy.children()[0]->children().empty());
        // The copy sits inside the template, so destroying the template removes it too and the
        // next round starts with an empty world.
        tmpl.destroy();
        frame();
    }
    EXPECT_EQ(engine.world().objectCount(), 0u);
}

TEST_F(Lifecycle, InstantiateWarnsAboutComponentsThatCannotBeCopied) {
    struct Plain : engine::Component {};
    struct Throwing : engine::Component {
        // Stands for a component that can be copied in principle but fails while doing so. That is
        // logged as an error, whereas a component without a clone, such as Plain, gives only a
        // warning.
        std::unique_ptr<engine::Component> clone() const override {
            throw std::runtime_error("no copy");
        }
    };
    GameObject& tmpl = GameObject::create("T");
    tmpl.addComponent<Plain>();
    GameObject::create("Child", &tmpl).addComponent<Throwing>();
    engine::LogCapture log;
    GameObject* copy = nullptr;
    EXPECT_NO_THROW(copy = &GameObject::instantiate(tmpl));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Plain>(), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "cannot be copied"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "no copy"));
    ASSERT_NE(copy->findChild("Child"), nullptr) << "the rest is copied";
    EXPECT_TRUE(copy->activeInHierarchy());
}

// An exception escaping a hook disables that component only; the frame goes on.
struct FaultCase {
    const char* hook;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.hook;
}

class HookFaults : public Lifecycle, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(HookFaults, ThrowingHookIsLoggedAndDisablesItsComponent) {
    const std::string hook = GetParam().hook;
    engine::LogCapture log;
    // Made without make() and kept inactive, so the throwing callback is in place before awake can
    // run.
    GameObject& bad = GameObject::create("Faulty");
    bad.setActive(false);
    auto& r = bad.addComponent<Recorder>(&trace);
    auto thrower = [](Recorder&) { throw std::runtime_error("boom"); };
    if (hook == "awake") {
        r.onAwake = thrower;
    } else if (hook == "start") {
        r.onStart = thrower;
    } else {
        r.onUpdate = thrower;
    }
    // In the awake case the exception is raised here, outside any frame, and must not escape from
    // setActive.
    bad.setActive(true);
    GameObject& good = make("Good");
    frame();
    frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Recorder." + hook + " on 'Faulty': boom"))
        << log.lines().size();
    EXPECT_FALSE(r.enabled());
    int goodUpdates = 0, badUpdates = 0;
    for (auto& l : trace.lines) {
        goodUpdates += l == "Good.update";
        badUpdates += l == "Faulty.update";
    }
    EXPECT_EQ(goodUpdates, 2);
    // The recorder writes its line before the callback throws, so the update case leaves exactly
    // one line. In the awake and start cases the component is disabled before its first update,
    // which gives none.
    EXPECT_LE(badUpdates, 1);
    EXPECT_TRUE(good.getComponent<Recorder>()->enabled());
}

INSTANTIATE_TEST_SUITE_P(Hooks, HookFaults,
                         ::testing::Values(FaultCase{"awake"}, FaultCase{"start"},
                                           FaultCase{"update"}),
                         [](const auto& info) { return std::string(info.param.hook); });

TEST_F(Lifecycle, GuardedCallbackFaultsLikeAHook) {
    engine::LogCapture log;
    GameObject& o = make("Button");
    Recorder& r = *o.getComponent<Recorder>();
    // guard returns whether the callable finished without throwing, and a clean run leaves the
    // component enabled.
    EXPECT_TRUE(engine.world().guard(r, "onClick", [] {}));
    EXPECT_TRUE(r.enabled());
    EXPECT_FALSE(engine.world().guard(r, "onClick", [] { throw std::runtime_error("bad click"); }));
    EXPECT_FALSE(r.enabled());
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Recorder.onClick on 'Button': bad click"));
    // The faulty component is disabled inside guard itself, so its onDisable is already traced
    // without stepping a frame.
    EXPECT_EQ(trace.lines.back(), "Button.onDisable");
}

TEST_F(Lifecycle, FindsObjectsAndComponentsByNameAndType) {
    GameObject& a = make("Shared");
    make("Shared", nullptr, false);
    GameObject& c = make("Child", &a);
    EXPECT_EQ(engine.scenes().find("Shared"), &a);
    // Searches skip inactive objects unless asked: of the two named Shared, only the first is
    // active. For recorders that gives two (Shared and Child) by default and three with the
    // inactive one.
    EXPECT_EQ(engine.scenes().findAll("Shared").size(), 1u);
    EXPECT_EQ(engine.scenes().findAll("Shared", true).size(), 2u);
    EXPECT_EQ(engine.scenes().findComponents<Recorder>().size(), 2u);
    EXPECT_EQ(engine.scenes().findComponents<Recorder>(true).size(), 3u);
    EXPECT_EQ(a.findChild("Child"), &c);
    // The search through children includes the object itself, and the search through parents
    // likewise starts at the object, so Child finds its own recorder before its parent's.
    EXPECT_EQ(a.getComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(c.getComponentInParent<Recorder>(), c.getComponent<Recorder>());
    a.destroy();
    // No frame is stepped, so the object still exists but is already hidden from searches; the
    // other Shared is not returned in its place because it is inactive.
    EXPECT_EQ(engine.scenes().find("Shared"), nullptr) << "destroyed objects are not found";
}

}  // namespace
