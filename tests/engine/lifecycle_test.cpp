/*
 * Pins down when the engine calls a component's hooks and in which order the parts of a frame run.
 * Probe components and frame systems append short strings to one shared list, the fixture empties
 * it before each test, and tests compare it with the expected sequence, so an extra call fails as
 * surely as a missing one. Time moves only when a test runs frames, which makes visible what
 * happens at once and what waits for the end of the frame. Scenes, prefabs, timed destruction and
 * suspension are tested the same way.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "tests/support/engine_test.h"

namespace {

using engine::FrameLoop;
using engine::GameObject;

// Lives outside the components so that entries written by OnDisable and OnDestroy outlast the
// object that wrote them.
std::vector<std::string> events;

// The label goes in front of each entry, so probes on different objects can be told apart in one
// list.
class Probe : public engine::Component {
public:
    explicit Probe(std::string label = "p") : label_(std::move(label)) {}
    void Awake() override { events.push_back(label_ + ".Awake"); }
    void OnEnable() override { events.push_back(label_ + ".OnEnable"); }
    void Start() override { events.push_back(label_ + ".Start"); }
    void Update() override { events.push_back(label_ + ".Update"); }
    void LateUpdate() override { events.push_back(label_ + ".LateUpdate"); }
    void OnDisable() override { events.push_back(label_ + ".OnDisable"); }
    void OnDestroy() override { events.push_back(label_ + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override { events.push_back(label_ + (paused ? ".Pause" : ".Resume")); }
    void OnApplicationQuit() override { events.push_back(label_ + ".Quit"); }

private:
    std::string label_;
};

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is global, so entries of an earlier test would otherwise still be in it.
        // Clearing after the base set-up also drops whatever that set-up may have logged.
        events.clear();
    }
};

TEST_F(LifecycleTest, CreationEnableStartBeforeFirstUpdateThenDisableAndDestroyAtFrameEnd) {
    GameObject& object = GameObject::Create("probe");
    object.AddComponent<Probe>();
    // On an active object, Awake and OnEnable run inside AddComponent, before it returns. Start
    // waits for the first frame.
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    FrameLoop::Tick();
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
    events.clear();
    object.SetActive(false);
    FrameLoop::Tick();
    // OnDisable came from SetActive itself; the frame that followed added nothing, as an inactive
    // object gets no updates.
    EXPECT_EQ(events, (std::vector<std::string>{"p.OnDisable"}));
    events.clear();
    object.SetActive(true);
    FrameLoop::Tick();
    EXPECT_EQ(events, (std::vector<std::string>{"p.OnEnable", "p.Update", "p.LateUpdate"})) << "Start runs once";

    events.clear();
    // Handles can be asked whether their target still exists, which a plain reference cannot once
    // the object is gone.
    engine::Handle<GameObject> handle(object);
    engine::Handle<Probe> probe(object.GetComponent<Probe>());
    engine::Destroy(object);
    EXPECT_TRUE(handle) << "destruction waits for the end of the frame";
    FrameLoop::Tick();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(probe);
    // An object marked for destruction still gets its full last frame, and only then OnDisable
    // followed by OnDestroy.
    EXPECT_EQ(events, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
}

TEST_F(LifecycleTest, SuspensionPausesTheGameAndShutdownSendsQuitBeforeDestruction) {
    GameObject::Create("a").AddComponent<Probe>("a");
    GameObject& hidden = GameObject::Create("hidden");
    hidden.AddComponent<Probe>("hidden");
    hidden.SetActive(false);
    FrameLoop::Tick();
    const float gameTime = engine::Time::time();
    events.clear();

    FrameLoop::SetSuspended(true);
    // A repeated call with the same state must not send a second notification; the list below
    // holds a single a.Pause.
    FrameLoop::SetSuspended(true);
    FrameLoop::RunFrames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Pause"})) << "once, to active objects only, and no updates";
    EXPECT_EQ(engine::Time::time(), gameTime) << "game time stops while suspended";
    events.clear();
    FrameLoop::SetSuspended(false);
    FrameLoop::Tick();
    EXPECT_EQ(events, (std::vector<std::string>{"a.Resume", "a.Update", "a.LateUpdate"}));
    EXPECT_GT(engine::Time::time(), gameTime);

    events.clear();
    FrameLoop::Shutdown();
    ASSERT_FALSE(events.empty());
    // Quit has to arrive while the objects still exist, so it comes ahead of any OnDisable or
    // OnDestroy.
    EXPECT_EQ(events.front(), "a.Quit");
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.Quit"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a.OnDestroy"), 1);
    EXPECT_TRUE(engine::World::Objects().empty());
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivatedAndDisabledComponentStartsWhenEnabled) {
    GameObject& object = GameObject::Create("probe");
    // Deactivated before the component is added, which holds back even Awake until the first
    // activation.
    object.SetActive(false);
    auto& probe = object.AddComponent<Probe>();
    FrameLoop::Tick();
    EXPECT_TRUE(events.empty());
    object.SetActive(true);
    // Disabled before any frame has run, so Start is still owed. It is paid in the first frame
    // after the component is enabled again, and Awake is not repeated.
    probe.SetEnabled(false);
    FrameLoop::Tick();
    EXPECT_EQ(events, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));
    events.clear();
    probe.SetEnabled(true);
    FrameLoop::Tick();
    EXPECT_EQ(events, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesChildrenAndActiveInHierarchyFollows) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent.transform());
    child.AddComponent<Probe>("c");
    events.clear();
    parent.SetActive(false);
    // activeSelf is the object's own switch and stays on; activeInHierarchy also needs the parents
    // to be active.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(events, (std::vector<std::string>{"c.OnDisable"}));
    child.SetActive(false);
    // Switching the parent back on does not override the child's own switch, which was turned off
    // in between.
    parent.SetActive(true);
    EXPECT_FALSE(child.activeInHierarchy());
    child.SetActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    EXPECT_EQ(events.back(), "c.OnEnable");
}

TEST_F(LifecycleTest, ObjectsBuiltInAScopeWakeTogetherAfterTheirFieldsAreSet) {
    struct Configured : engine::Component {
        int value = 0;
        // Starts at -1 so that an Awake that never ran can be told from one that ran too early and
        // saw the default 0.
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    engine::Prefab prefab("thing", [](engine::Transform* parent) -> GameObject& {
        GameObject& o = GameObject::Create("thing", parent);
        // The value is set after AddComponent has returned, yet Awake must see 7. Instantiate
        // therefore has to hold Awake back until this builder is done.
        o.AddComponent<Configured>().value = 7;
        return o;
    });
    GameObject& copy = prefab.Instantiate({1, 2, 3}, engine::Quaternion::identity());
    EXPECT_EQ(copy.GetComponent<Configured>()->seenInAwake, 7);
    EXPECT_EQ(copy.transform().position(), (engine::Vector3{1, 2, 3}));
}

TEST_F(LifecycleTest, ComponentDestroyLeavesTheObject) {
    GameObject& object = GameObject::Create("probe");
    auto& probe = object.AddComponent<Probe>();
    engine::Destroy(probe);
    FrameLoop::Tick();
    EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(events.back(), "p.OnDestroy");
    EXPECT_TRUE(engine::Handle<GameObject>(object));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenAndTimedDestroyWaits) {
    GameObject& parent = GameObject::Create("parent");
    GameObject& child = GameObject::Create("child", &parent.transform());
    engine::Handle<GameObject> childHandle(child);
    engine::Destroy(parent, 0.5f);
    // 29 frames are 0.483 s and 31 frames are 0.517 s. The test checks on either side of the 0.5 s
    // limit and leaves out frame 30, where rounding could decide.
    FrameLoop::RunFrames(29);
    EXPECT_TRUE(childHandle);
    FrameLoop::RunFrames(2);
    EXPECT_FALSE(childHandle);
}

TEST_F(LifecycleTest, ScenesLoadAtFrameEndAndPersistentObjectsSurvive) {
    engine::Handle<GameObject> keeper;
    engine::Handle<GameObject> local;
    // The builder runs inside Boot, while the handles it captures by reference are still in scope.
    engine::SceneManager::Register("First", 0, [&] {
        GameObject& k = GameObject::Create("keeper");
        engine::DontDestroyOnLoad(k);
        keeper = k;
        local = GameObject::Create("local");
    });
    engine::SceneManager::Register("Second", 1, [] { GameObject::Create("second").AddComponent<Probe>("s"); });
    ASSERT_TRUE(FrameLoop::Boot());
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "First");
    engine::SceneManager::LoadScene("Second");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 0) << "the load waits for the frame end";
    FrameLoop::Tick();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Second");
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(local);
    EXPECT_NE(engine::FindFirstObjectByType<Probe>(), nullptr);
    engine::SceneManager::LoadScene(1);
    FrameLoop::Tick();
    // The first load happens at the end of a frame, so its probe gets only Awake and OnEnable
    // there. The next frame gives it Start and both updates, then the reload removes it before the
    // new probe wakes: nine entries in all.
    EXPECT_EQ(events, (std::vector<std::string>{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "s.LateUpdate",
                                                "s.OnDisable", "s.OnDestroy", "s.Awake", "s.OnEnable"}))
        << "reloading a scene replaces its objects with new ones";
}

TEST_F(LifecycleTest, UnknownSceneIsReportedAndIgnored) {
    engine::LogCapture log;
    engine::SceneManager::LoadScene("Nowhere");
    // A rejected name must not leave a load queued for the end of the frame.
    EXPECT_FALSE(engine::SceneManager::HasPendingLoad());
    EXPECT_TRUE(log.Contains("Scene 'Nowhere' couldn't be loaded because it has not been registered"));
}

TEST_F(LifecycleTest, FindFirstObjectByTypeSkipsInactiveObjects) {
    GameObject& hidden = GameObject::Create("hidden");
    hidden.AddComponent<Probe>("h");
    hidden.SetActive(false);
    EXPECT_EQ(engine::FindFirstObjectByType<Probe>(), nullptr);
    // The hidden object was created first, so a search that counted inactive objects would return
    // its probe here.
    GameObject& shown = GameObject::Create("shown");
    auto& p = shown.AddComponent<Probe>("s");
    EXPECT_EQ(engine::FindFirstObjectByType<Probe>(), &p);
}

TEST_F(LifecycleTest, UpdatesCreatingObjectsDoNotRunTheNewOnesUntilTheNextFrame) {
    struct Spawner : engine::Component {
        void Update() override {
            // Runs in the middle of the frame's updates. The new object wakes at once, but its
            // Start, Update and LateUpdate wait for the next frame, which brings the list from two
            // entries to five.
            if (!spawned) GameObject::Create("late").AddComponent<Probe>("late");
            spawned = true;
        }
        bool spawned = false;
    };
    GameObject::Create("spawner").AddComponent<Spawner>();
    FrameLoop::Tick();
    EXPECT_EQ(events, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    FrameLoop::Tick();
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2], "late.Start");
}

// Objects whose components have no Update or LateUpdate are not visited by the frame; those that
// gain one later, from inside an update too, still run in creation order, from the next frame.
TEST_F(LifecycleTest, OnlyObjectsWithPerFrameHooksAreVisitedAndCreationOrderHolds) {
    struct Still : engine::Component {
        void Start() override { events.push_back("still.Start"); }
    };
    struct Adder : engine::Component {
        void Update() override {
            // The target is cleared afterwards, so only the first Update adds a Probe.
            if (target != nullptr) target->AddComponent<Probe>("joined");
            target = nullptr;
        }
        GameObject* target = nullptr;
    };
    GameObject& early = GameObject::Create("early");
    early.AddComponent<Still>();
    for (int i = 0; i < 100; ++i) GameObject::Create("still").AddComponent<Still>();
    GameObject::Create("later").AddComponent<Probe>("later");
    // 102 objects exist by now, but only 'later' has a per-frame hook. A component with nothing
    // but Start does not count.
    EXPECT_EQ(engine::World::UpdatingObjectCount(), 1U);
    GameObject::Create("adder").AddComponent<Adder>().target = &early;
    FrameLoop::Tick();  // the adder gives the first object a Probe while the frame's updates run
    // 'early' has joined 'later' and the adder.
    EXPECT_EQ(engine::World::UpdatingObjectCount(), 3U);
    events.clear();
    FrameLoop::Tick();
    // 'early' gained its Probe last but was created first, so it runs ahead of 'later'. All
    // updates finish before the first LateUpdate.
    EXPECT_EQ(events, (std::vector<std::string>{"joined.Start", "joined.Update", "later.Update", "joined.LateUpdate",
                                                "later.LateUpdate"}));
    Destroy(early);
    FrameLoop::Tick();
    EXPECT_EQ(engine::World::UpdatingObjectCount(), 2U);
}

}  // namespace

namespace {

TEST_F(LifecycleTest, FrameSystemsMayAddAndRemoveSystemsWhileTheyRun) {
    int added = 0;
    int selfRuns = 0;
    int selfId = 0;
    selfId = engine::FrameLoop::AddSystem(engine::FramePhase::EndOfFrame, [&] {
        ++selfRuns;
        // Adding 50 systems from inside a running one is meant to make the storage grow under it,
        // so the loop must cope with its list changing during the call.
        for (int i = 0; i < 50; ++i) engine::FrameLoop::AddSystem(engine::FramePhase::Render, [&] { ++added; });
        // The id is captured by reference because AddSystem returns it only after this function
        // object has been built.
        engine::FrameLoop::RemoveSystem(selfId);
    });
    engine::FrameLoop::RunFrames(3);
    EXPECT_EQ(selfRuns, 1);
    // Render comes after EndOfFrame, so the 50 new systems already run in the frame that added
    // them: 3 frames of 50 make 150.
    EXPECT_EQ(added, 150);
}

}  // namespace

namespace {

// Writes every step of the frame it takes part in to the shared trace.
class FrameStepProbe : public engine::Component {
public:
    void Start() override {
        events.push_back("start");
        StartRoutine(ResumeNextFrame());
        // The duration is far shorter than one frame, so the tween completes in the frame that
        // starts it. That places the tween step between Update and LateUpdate.
        engine::Tweens::MoveX(transform(), 1, 0.001F).OnComplete([] { events.push_back("tween"); });
    }
    void Update() override {
        events.push_back("update");
        // Both requests are made in the same Update, so the trace shows how they are ordered at
        // the end of the frame: the destruction first, then the scene load.
        if (engine::Time::frameCount() == 2) {
            engine::Destroy(*doomed);
            engine::SceneManager::LoadScene("Next");
        }
    }
    void LateUpdate() override { events.push_back("late update"); }
    // Has to be set before frame 2, where Update dereferences it without a check.
    engine::GameObject* doomed = nullptr;

private:
    engine::Routine ResumeNextFrame() {
        // Suspends the routine until the next frame, so its entry shows up in frame 2, after that
        // frame's update.
        co_await engine::NextFrame{};
        events.push_back("routine");
    }
};

class DestroyProbe : public engine::Component {
public:
    void OnDestroy() override { events.push_back("destroy"); }
};

class TracingInput final : public engine::InputSource {
public:
    // Leaves the input frame untouched and records only the frame number, which shows that frames
    // count from 1.
    void Poll(std::int64_t frame, engine::InputFrame&) override { events.push_back("input " + std::to_string(frame)); }
};

TEST_F(LifecycleTest, TheWholeFrameRunsInTheDocumentedOrder) {
    TracingInput input;
    engine::Input::SetSource(&input);
    // The builder is empty, so booting adds nothing to the trace and its first entry is the input
    // of frame 1.
    engine::SceneManager::Register("First", 0, [] {});
    engine::SceneManager::Register("Next", 1, [] { events.push_back("scene load"); });
    FrameLoop::AddSystem(engine::FramePhase::Input, [] { events.push_back("input systems"); });
    FrameLoop::AddSystem(engine::FramePhase::Time, [] { events.push_back("time systems"); });
    FrameLoop::AddSystem(engine::FramePhase::TriggerContacts, [] { events.push_back("contacts"); });
    FrameLoop::AddSystem(engine::FramePhase::EndOfFrame, [] { events.push_back("end of frame systems"); });
    FrameLoop::AddSystem(engine::FramePhase::Render, [] { events.push_back("render"); });
    ASSERT_TRUE(FrameLoop::Boot());
    GameObject& doomed = GameObject::Create("doomed");
    doomed.AddComponent<DestroyProbe>();
    GameObject::Create("probe").AddComponent<FrameStepProbe>().doomed = &doomed;

    FrameLoop::RunFrames(2);
    // The source is a local variable, so it is detached before it goes out of scope.
    engine::Input::SetSource(nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"input 1",
                                                "input systems",
                                                "time systems",
                                                "start",
                                                "update",
                                                "tween",
                                                "late update",
                                                "contacts",
                                                "end of frame systems",
                                                "render",
                                                "input 2",
                                                "input systems",
                                                "time systems",
                                                "update",
                                                "routine",
                                                "late update",
                                                "contacts",
                                                "destroy",
                                                "scene load",
                                                "end of frame systems",
                                                "render"}));
}

}  // namespace

namespace {

// Ends the suspension from its destructor, as an ad network does when the game quits mid-ad.
class ResumesOnDestroy final : public engine::Component {
public:
    // Shutdown destroys this component while the game is suspended, so the call arrives in the
    // middle of the teardown, when some objects may already be gone.
    ~ResumesOnDestroy() override { engine::FrameLoop::SetSuspended(false); }
};

class PauseCounter final : public engine::Component {
public:
    void OnApplicationPause(bool paused) override { paused ? ++pauses : ++resumes; }
    int pauses = 0;
    int resumes = 0;
};

TEST_F(EngineTest, EndingASuspensionWhileEverythingIsDestroyedReachesNoObjectOnItsWayOut) {
    // Counters stand on both sides of the 'Ads' object, so objects that would receive the resume
    // message surround it whichever way the list is torn down.
    for (int k = 0; k < 4; ++k) engine::GameObject::Create("Before").AddComponent<PauseCounter>();
    engine::GameObject::Create("Ads").AddComponent<ResumesOnDestroy>();
    auto& after = engine::GameObject::Create("After").AddComponent<PauseCounter>();
    Frames(1);
    engine::FrameLoop::SetSuspended(true);
    // Read before Shutdown, which destroys the component behind this reference.
    EXPECT_EQ(after.pauses, 1);
    engine::FrameLoop::Shutdown();  // must not touch the emptied places of the object list
    EXPECT_FALSE(engine::FrameLoop::IsSuspended());
    EXPECT_TRUE(engine::World::Objects().empty());
}

}  // namespace
