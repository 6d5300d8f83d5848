/*
 * Carries scene objects and their components from creation through activation, start and per-frame
 * updates to destruction. Attaching a component or activating an object leads to Awake and
 * OnEnable, after which the component is queued for Start; the update passes skip it until then.
 * Destroying marks and queues the target, and ProcessDestroyQueue later sends the closing hooks
 * and frees it. World's static lists are the shared state: the queues hold handles, which go null
 * if a target dies first, while the update lists hold raw pointers and must be purged before
 * objects are freed. Hooks may re-enter this code, so loops that call them go by index.
 */
#include "engine/game_object.h"

#include <algorithm>
#include <iterator>

#include "engine/time.h"

// Sections: GameObject · Component · World (activation, the start queue, updates, destruction,
// scenes, pause and quit, build scopes) · free functions.

namespace engine {

// ---- GameObject ---------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    // The constructor is private, so std::make_unique cannot reach it. The reference taken next
    // stays good once the pointer moves into objects_, because the object itself does not move.
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject& ref = *object;
    ref.sceneId_ = World::currentSceneId_;
    ref.serial_ = World::nextSerial_++;
    World::objects_.push_back(std::move(object));
    if (parent != nullptr) ref.transform_.SetParent(parent, false);
    return ref;
}

// With an inactive owner and no build scope, no hook runs here; RefreshActiveInHierarchy sends
// them when the owner turns active.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    if ((c.runsUpdate_ || c.runsLateUpdate_) && !inUpdateList_) World::JoinUpdateList(*this);
    // Stored before activation, so that an Awake which looks through its owner's components finds
    // this one.
    components_.push_back(std::move(component));
    if (World::buildDepth_ > 0) {
        World::awakeQueue_.emplace_back(&c);
    } else if (activeInHierarchy_) {
        World::Activate(c);
    }
}

// Under an inactive parent only activeSelf_ changes, and no hook runs until the parent is
// activated.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.parent();
    RefreshActiveInHierarchy(parent == nullptr || parent->gameObject().activeInHierarchy_);
}

// Stops where nothing changes: below a child whose activeSelf_ is false the tree is left alone.
// The new state is stored before the hooks run, so a hook that calls SetActive starts a complete
// nested pass.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool state = parentActive && activeSelf_;
    if (state == activeInHierarchy_) return;
    activeInHierarchy_ = state;
    // Components are reached by index: hooks may add components or children as they run.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.pendingDestroy_) continue;
        if (state) {
            if (World::buildDepth_ > 0 && !c.awoken_) continue;  // the build scope wakes it
            World::Activate(c);
        } else {
            World::Deactivate(c);
            Routines::StopAllOwnedBy(&c);
        }
        if (activeInHierarchy_ != state) return;  // a hook flipped the object back
    }
    // The current state is passed down, not `state`, because a hook in one child's tree may flip
    // this object during the loop.
    const auto& children = transform_.Children();
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->gameObject().RefreshActiveInHierarchy(activeInHierarchy_);
}

// Needs the transform to hold its new parent already. An object left without a parent keeps its
// scene id, and its active state then depends on activeSelf_ alone.
void GameObject::OnParentChanged() {
    const Transform* parent = transform_.parent();
    if (parent != nullptr) {
        const int scene = parent->gameObject().sceneId_;
        // Children follow their root's scene.
        struct Walk {
            static void Set(GameObject& o, int id) {
                o.sceneId_ = id;
                for (Transform* child : o.transform_.Children()) Set(child->gameObject(), id);
            }
        };
        Walk::Set(*this, scene);
    }
    RefreshActiveInHierarchy(parent == nullptr || parent->gameObject().activeInHierarchy_);
}

// Scans in creation order, so among active objects sharing a name the oldest wins.
GameObject* GameObject::Find(std::string_view name) {
    for (const auto& object : World::objects_) {
        if (object->activeInHierarchy_ && !object->pendingDestroy_ && object->name_ == name) return object.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (const auto& object : World::objects_) {
        if (object->activeInHierarchy_ && !object->pendingDestroy_ && object->tag_ == tag) return object.get();
    }
    return nullptr;
}

// ---- Component ----------------------------------------------------------------------------

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

// With an inactive owner only the flag changes, and Activate reads it later. Disabling does not
// stop routines here, whereas deactivating the object does.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (pendingDestroy_ || !owner_->activeInHierarchy()) return;
    if (enabled) {
        World::Activate(*this);
    } else {
        World::Deactivate(*this);
    }
}

// Follows the hooks rather than enabled_: still false during Awake, true by the time OnEnable runs
// and false again by OnDisable.
bool Component::isActiveAndEnabled() const { return enableSent_ && owner_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_->activeInHierarchy() || pendingDestroy_) {
        engine::Routine dropped = std::move(routine);  // an inactive owner cannot run routines
        return {};
    }
    return Routines::Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { Routines::Stop(handle); }
void Component::StopAllRoutines() { Routines::StopAllOwnedBy(this); }

// ---- World --------------------------------------------------------------------------------

void World::Activate(Component& c) {
    if (c.pendingDestroy_) return;
    // Awake comes once, even for a disabled component; OnEnable waits for enabled_.
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may have deactivated the owner; OnEnable then waits for the next activation.
        if (!c.owner_->activeInHierarchy()) return;
    }
    if (c.enabled_ && !c.enableSent_) {
        c.enableSent_ = true;
        c.OnEnable();
        // A component switched off and on again before the queue runs must not be entered twice,
        // which startQueued_ prevents.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.emplace_back(&c);
        }
    }
}

void World::Deactivate(Component& c) {
    // OnDisable answers an earlier OnEnable. Clearing the flag first keeps a nested call from
    // sending it again.
    if (!c.enableSent_) return;
    c.enableSent_ = false;
    c.OnDisable();
}

void World::RunStartQueue() {
    // The size is read anew each turn, so components enabled by a Start hook get their own Start
    // in this pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        if (c == nullptr) continue;
        // Cleared before the tests: a component disabled since it was queued is skipped now, and
        // its next OnEnable can queue it again.
        c->startQueued_ = false;
        if (c->started_ || !c->enableSent_ || c->pendingDestroy_) continue;
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

// Keeps updateList_ sorted by serial. Suppose it holds serials 3 and 8 and, while 3 is being
// updated, object 5 gains its first updating component. Inserting 5 at once would push 8 past the
// count fixed at the start of the walk, and 8 would miss its update; so 5 waits in lateJoiners_.
void World::JoinUpdateList(GameObject& object) {
    object.inUpdateList_ = true;
    const auto bySerial = [](const GameObject* a, const GameObject* b) { return a->serial_ < b->serial_; };
    if (updateList_.empty() || updateList_.back()->serial_ < object.serial_) {
        updateList_.push_back(&object);  // the usual case: a new object's first component
    } else if (walkingUpdateList_) {
        lateJoiners_.push_back(&object);  // inserting now would shift what the walk has yet to visit
    } else {
        updateList_.insert(std::upper_bound(updateList_.begin(), updateList_.end(), &object, bySerial), &object);
    }
}

// An active object marked for destruction keeps updating until the destroy queue is processed,
// since the test reads the component's own mark, not the object's.
void World::RunEachStarted(void (Component::*hook)(), bool Component::*runs) {
    walkingUpdateList_ = true;
    const std::size_t count = updateList_.size();  // objects created now run from the next frame
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& object = *updateList_[i];
        if (!object.activeInHierarchy_) continue;
        for (std::size_t j = 0; j < object.components_.size(); ++j) {
            Component& c = *object.components_[j];
            if (c.*runs && c.started_ && c.enableSent_ && !c.pendingDestroy_) (c.*hook)();
            if (!object.activeInHierarchy_) break;
        }
    }
    walkingUpdateList_ = false;
    // With the walk over, JoinUpdateList can sort each late object into its place.
    for (GameObject* late : lateJoiners_) {
        std::erase(updateList_, late);
        late->inUpdateList_ = false;
        JoinUpdateList(*late);
    }
    lateJoiners_.clear();
}

void World::RunUpdates() { RunEachStarted(&Component::Update, &Component::runsUpdate_); }
void World::RunLateUpdates() { RunEachStarted(&Component::LateUpdate, &Component::runsLateUpdate_); }

// Marks the whole tree at once, so Find skips it and a later request for a child returns early.
void World::MarkDestroyed(GameObject& object) {
    object.pendingDestroy_ = true;
    for (Transform* child : object.transform_.Children()) MarkDestroyed(child->gameObject());
}

// Works in two passes, so that OnDisable has gone through the tree before the first OnDestroy.
void World::FinishDestroy(GameObject& root) {
    struct Walk {
        static void Disable(GameObject& o) {
            if (o.activeInHierarchy_) {
                for (std::size_t i = 0; i < o.components_.size(); ++i) Deactivate(*o.components_[i]);
            }
            for (std::size_t i = 0; i < o.transform_.Children().size(); ++i)
                Disable(o.transform_.Children()[i]->gameObject());
        }
        static void Finish(GameObject& o) {
            for (std::size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                Routines::StopAllOwnedBy(&c);
                if (c.awoken_) c.OnDestroy();
                // From here on Activate refuses the component, even if a later hook reactivates
                // its object.
                c.pendingDestroy_ = true;
            }
            o.pendingDestroy_ = true;
            for (std::size_t i = 0; i < o.transform_.Children().size(); ++i)
                Finish(o.transform_.Children()[i]->gameObject());
        }
    };
    Walk::Disable(root);
    Walk::Finish(root);
    // Matters when a child was queued before its parent: the child is finished first, and once
    // detached it is out of reach of the parent's walk, which would send OnDestroy again.
    root.transform_.SetParent(nullptr, true);
}

void World::ProcessDestroyQueue() {
    const double now = Time::timeAsDouble();
    for (std::size_t i = 0; i < timedDestroy_.size();) {
        // The margin absorbs rounding in the clock: an object due at 10.5 goes at 10.4999995, not
        // a frame later. Destroy adds it to destroyQueue_, which is emptied further down in this
        // same call.
        if (GameObject* o = timedDestroy_[i].object.Get(); o == nullptr || now + 1e-6 >= timedDestroy_[i].at) {
            if (o != nullptr) Destroy(*o);
            // The last entry fills the gap, and i stays put so that this entry is checked next.
            timedDestroy_[i] = timedDestroy_.back();
            timedDestroy_.pop_back();
        } else {
            ++i;
        }
    }
    if (destroyQueue_.empty() && destroyComponentQueue_.empty()) return;
    for (std::size_t i = 0; i < destroyComponentQueue_.size(); ++i) {
        Component* c = destroyComponentQueue_[i].Get();
        if (c == nullptr) continue;
        Deactivate(*c);
        Routines::StopAllOwnedBy(c);
        if (c->awoken_) c->OnDestroy();
        // Looked up by address after the hooks, which may have changed the list. Erasing frees the
        // component, and handles to it go null.
        auto& list = c->owner_->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
    }
    destroyComponentQueue_.clear();
    bool any = false;
    // Objects destroyed by a hook in this loop join the end of the queue and are finished in the
    // same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        GameObject* o = destroyQueue_[i].Get();
        if (o == nullptr) continue;
        FinishDestroy(*o);
        any = true;
    }
    destroyQueue_.clear();
    // The filters read pendingDestroy_ through raw pointers, so they must run before the objects
    // are freed.
    if (any) {
        // Destructors may call back into the world (an ad network ending a suspension): they run
        // once the list holds only living objects.
        std::erase_if(updateList_, [](const GameObject* o) { return o->pendingDestroy_; });
        std::erase_if(lateJoiners_, [](const GameObject* o) { return o->pendingDestroy_; });
        // A stable partition keeps the survivors in creation order.
        const auto dead =
            std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return !o->pendingDestroy_; });
        std::vector<std::unique_ptr<GameObject>> dying(std::make_move_iterator(dead),
                                                       std::make_move_iterator(objects_.end()));
        objects_.erase(dead, objects_.end());
        dying.clear();
    }
}

// Queues the roots alone, since FinishDestroy walks down from them. The queue is processed at
// once, along with whatever was already waiting in it.
void World::DestroyScene(int sceneId) {
    for (const auto& object : objects_) {
        if (object->sceneId_ == sceneId && object->transform_.parent() == nullptr && !object->pendingDestroy_) {
            MarkDestroyed(*object);
            destroyQueue_.emplace_back(object.get());
        }
    }
    ProcessDestroyQueue();
}

void World::DestroyAll() {
    for (const auto& object : objects_) {
        if (object->transform_.parent() == nullptr && !object->pendingDestroy_) {
            MarkDestroyed(*object);
            destroyQueue_.emplace_back(object.get());
        }
    }
    ProcessDestroyQueue();
    updateList_.clear();
    lateJoiners_.clear();
    // Objects that hooks created during the pass above are still here and are freed without
    // OnDisable or OnDestroy. Moving them out first lets their destructors see an empty objects_.
    std::vector<std::unique_ptr<GameObject>> dying = std::move(objects_);
    objects_.clear();
    dying.clear();
    startQueue_.clear();
    awakeQueue_.clear();
    timedDestroy_.clear();
    buildDepth_ = 0;
}

void World::SendApplicationPause(bool paused) {
    // Also called while objects are being destroyed (an ad closing as the game quits): the list
    // may then hold emptied places and objects on their way out.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i] == nullptr) continue;
        GameObject& o = *objects_[i];
        if (!o.activeInHierarchy_ || o.pendingDestroy_) continue;
        for (std::size_t j = 0; j < o.components_.size(); ++j) {
            if (o.components_[j]->enableSent_) o.components_[j]->OnApplicationPause(paused);
        }
    }
}

// Reaches inactive and disabled components too, provided they have woken. The count is fixed
// first, so objects created by these hooks are not told.
void World::SendApplicationQuit() {
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        GameObject& o = *objects_[i];
        for (std::size_t j = 0; j < o.components_.size(); ++j) {
            if (o.components_[j]->awoken_) o.components_[j]->OnApplicationQuit();
        }
    }
}

World::BuildScope::BuildScope() { ++buildDepth_; }

// With nested scopes only the outermost wakes anything: going from 2 to 1 returns, from 1 to 0
// drains the queue. The depth is already 0 by then, so components attached by an Awake are
// activated directly.
World::BuildScope::~BuildScope() {
    if (--buildDepth_ > 0) return;
    for (std::size_t i = 0; i < awakeQueue_.size(); ++i) {
        Component* c = awakeQueue_[i].Get();
        // A component passed over here because its owner is inactive wakes when the owner is
        // activated.
        if (c != nullptr && c->owner_->activeInHierarchy()) Activate(*c);
    }
    awakeQueue_.clear();
}

// ---- free functions -----------------------------------------------------------------------

void Destroy(GameObject& object) { World::RequestDestroy(object); }
void Destroy(Component& component) { World::RequestDestroy(component); }
void Destroy(GameObject& object, float seconds) { World::RequestDestroy(object, seconds); }
void DontDestroyOnLoad(GameObject& object) { World::MakePersistent(object); }

void World::RequestDestroy(GameObject& object) {
    if (object.IsPendingDestroy()) return;
    MarkDestroyed(object);
    destroyQueue_.emplace_back(&object);
}

// Marked at once, so GetComponent and the updates pass it over while it waits in the queue.
void World::RequestDestroy(Component& component) {
    if (component.pendingDestroy_) return;
    component.pendingDestroy_ = true;
    destroyComponentQueue_.emplace_back(&component);
}

// The object stays unmarked until its time is up, so Find still returns it. If it dies sooner, the
// handle goes null and the entry is dropped.
void World::RequestDestroy(GameObject& object, float seconds) {
    timedDestroy_.push_back({Handle<GameObject>(&object), Time::timeAsDouble() + seconds});
}

// Starts from the root, so passing a child keeps its whole tree. DestroyAll still takes these
// objects.
void World::MakePersistent(GameObject& object) {
    struct Walk {
        static void Set(GameObject& o) {
            o.sceneId_ = kPersistentSceneId;
            for (Transform* child : o.transform_.Children()) Set(child->gameObject());
        }
    };
    Walk::Set(object.transform().root().gameObject());
}

}  // namespace engine
