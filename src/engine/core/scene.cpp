/*
 * Owns the scene's objects and moves them through their life: built staged, brought to life, run
 * through the frame passes, marked for destruction and finally freed. The pass lists and the start
 * queue hold raw pointers in creation order. Since callbacks may create, switch or destroy things
 * in the middle of a pass, new entries are appended, dead ones are set to null, and the lists are
 * compacted only in processDestroyed(). Flags on each component (created, enable called, started,
 * queued) keep a callback from running twice when calls nest.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/state_hasher.h"

namespace engine {

Scene::Scene(Kind kind) : kind_(kind) {}

Scene::~Scene() { clear(); }

SceneObject* Scene::createStaged(std::string name, SceneObject* parent) {
    // Appending keeps objects_ in creation order, which decides what find() returns first and the
    // order in which stateHash() reads the objects.
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = objects_.back().get();
    if (parent) {
        o->transform_.setParent(&parent->transform(), false);
        o->activeInHierarchy_ = o->activeSelf_ && parent->activeInHierarchy_;
    }
    return o;
}

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    SceneObject* o = createStaged(std::move(name), parent);
    if (!holdsTemplates()) bringToLife({o});
    return o;
}

void Scene::addToStepPasses(Component& c) {
    // Asked once, when the component joins the scene. A component with several step callbacks
    // stands in several lists, and one with none costs the passes nothing.
    const unsigned callbacks = c.stepCallbacks();
    if (callbacks & Component::kFixedStepCallback) fixedStepped_.push_back(&c);
    if (callbacks & Component::kFrameCallback) framed_.push_back(&c);
    if (callbacks & Component::kAfterFrameCallback) afterFramed_.push_back(&c);
}

void Scene::componentAdded(Component& c) {
    components_.push_back(&c);
    addToStepPasses(c);
    SceneObject& o = c.object();
    // On a staged or inactive object creation waits: bringToLife or the first activation in
    // updateActivity does it later.
    if (!o.staged_ && o.activeInHierarchy_ && !o.destroyPending_) create(c);
}

void Scene::create(Component& c) {
    // Set before onCreate, so that if the callback switches its own object off and on,
    // updateActivity does not create the component a second time.
    c.created_ = true;
    c.onCreate();
    if (c.destroyPending_) return;  // it removed itself while being created
    // onCreate may have disabled the component, switched its object off, or already caused
    // onEnable through a nested call; in each case onEnable must not follow here.
    if (c.enabled_ && c.object_->activeInHierarchy_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.onEnable();
    }
    // A disabled component is queued too. It keeps its place until a start pass finds it enabled,
    // so starts follow creation order rather than the order of enabling.
    if (!c.started_ && !c.inStartQueue_) {
        c.inStartQueue_ = true;
        startQueue_.push_back(&c);
    }
    startsDue_ = true;
}

void Scene::bringToLife(const std::vector<SceneObject*>& rootsInOrder) {
    // Unstage everything first, so that components created early can already
    // see (and find) the whole new subtree.
    std::vector<SceneObject*> order;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        order.push_back(&o);
        for (Transform* c : o.transform().children()) walk(c->object());
    };
    for (SceneObject* r : rootsInOrder) walk(*r);
    // Parents come before their children in this order, so the parent's activity is already
    // settled when a child reads it.
    for (SceneObject* o : order) {
        o->staged_ = false;
        const SceneObject* p = o->parent();
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->activeInHierarchy_);
    }
    for (CreationPriority pass : {CreationPriority::Early, CreationPriority::Normal}) {
        for (SceneObject* o : order) {
            // The pointers stay usable even if an earlier callback destroyed an object, because
            // destroy() only marks it. Objects that callbacks create are not in this list;
            // createObject and clone bring those to life themselves.
            if (!o->activeInHierarchy_ || o->destroyPending_) continue;
            // Index loop: a component may add others to its own object.
            for (std::size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                // Normal components wait until the Early pass has been everywhere.
                if (c.creationPriority() > pass) continue;
                // The second pass meets the Early components again, and created_ keeps them from
                // being created twice.
                if (!c.created_ && !c.destroyPending_) create(c);
                if (!o->activeInHierarchy_) break;  // a component switched its object off
            }
        }
    }
}

void Scene::activityChanged(SceneObject& o) {
    const SceneObject* p = o.parent();
    updateActivity(o, !p || p->activeInHierarchy_);
}

void Scene::parentChanged(SceneObject& o) { activityChanged(o); }

void Scene::updateActivity(SceneObject& o, bool parentActive) {
    // An object is active only if its own switch and its parent's state are both on. Switching a
    // parent on therefore leaves a child with its own switch off inactive, along with everything
    // below that child.
    const bool now = o.activeSelf_ && parentActive;
    if (now != o.activeInHierarchy_) {
        o.activeInHierarchy_ = now;
        // A staged object only has its flag updated; its callbacks belong to bringToLife. One
        // marked for destruction gets its onDisable from destroyNow instead.
        if (!o.staged_ && !o.destroyPending_) {
            for (std::size_t i = 0; i < o.components_.size(); ++i) {
                Component& c = *o.components_[i];
                if (c.destroyPending_) continue;
                if (now) {
                    // First activation of an object that was inactive when it came to life:
                    // create() also calls onEnable and queues the start.
                    if (!c.created_) create(c);
                    else if (c.enabled_ && !c.enableCalled_) {
                        c.enableCalled_ = true;
                        // The component is still in the start queue from its creation, but
                        // runStarts does not look there unless this flag is set.
                        if (!c.started_) startsDue_ = true;
                        c.onEnable();
                    }
                } else {
                    if (c.enableCalled_) {
                        c.enableCalled_ = false;
                        c.onDisable();
                    }
                    // Routines stop for disabled components as well, since they are tied to the
                    // object being active here.
                    routines_.stopAll(c);
                }
                if (o.activeInHierarchy_ != now) return;  // a callback flipped it back; that call did the rest
            }
        }
    }
    // Passes the current flag rather than the value computed above, and descends even where
    // nothing changed at this level.
    for (Transform* child : o.transform().children()) updateActivity(child->object(), o.activeInHierarchy_);
}

// ---- cloning ----

SceneObject* Scene::cloneStaged(const SceneObject& source, SceneObject* parent) {
    // Works in two phases: first the whole shape is copied and each source object and component is
    // mapped to its copy, then the fields are filled in. A component on the root may refer to a
    // child that is copied later, so references can be redirected only once the map is complete.
    RefMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    std::function<SceneObject*(const SceneObject&, SceneObject*)> copy = [&](const SceneObject& src,
                                                                            SceneObject* dstParent) {
        SceneObject* dst = createStaged(src.name_, nullptr);
        dst->layer_ = src.layer_;
        dst->tag_ = src.tag_;
        dst->activeSelf_ = src.activeSelf_;
        dst->transform_.setLocalPosition(src.transform_.localPosition());
        dst->transform_.setLocalRotation(src.transform_.localRotation());
        dst->transform_.setLocalScale(src.transform_.localScale());
        if (dstParent) dst->transform_.setParent(&dstParent->transform(), false);
        map[&src] = dst;
        for (const auto& sc : src.components_) {
            auto dc = sc->makeEmpty();
            dc->enabled_ = sc->enabled_;
            dc->object_ = dst;
            Component* raw = dc.get();
            // Added directly rather than through componentAdded, so no callback can run on a
            // component whose fields are not filled in yet. Keeping the source order also lets
            // componentAtSamePlace find a copy by its index.
            dst->components_.push_back(std::move(dc));
            components_.push_back(raw);
            addToStepPasses(*raw);
            map[sc.get()] = raw;
            pairs.emplace_back(sc.get(), raw);
        }
        for (Transform* c : src.transform_.children()) copy(c->object(), dst);
        return dst;
    };
    SceneObject* root = copy(source, nullptr);
    for (auto& [src, dst] : pairs) {
        Component* s = const_cast<Component*>(src);
        copyFields([d = dst](Fields& f) { d->reflect(f); }, [s](Fields& f) { s->reflect(f); });
        remapFields([d = dst](Fields& f) { d->reflect(f); }, map);
    }
    // Attached only after copying. If the parent lies inside the source subtree, attaching earlier
    // would put the copy among the children still being walked.
    if (parent) root->transform_.setParent(&parent->transform(), false);
    // createStaged worked out the activity before activeSelf_ was copied and without the final
    // parent, so it is recomputed for the whole copy.
    settleActivity(*root);
    return root;
}

void Scene::settleActivity(SceneObject& root) {
    // An explicit stack: a hierarchy built by code has no depth limit.
    const SceneObject* p = root.parent();
    // Each entry pairs an object with its parent's activity. For an active root with a
    // switched-off child, the child's entry is (child, true) and yields false, so a grandchild is
    // pushed with false and ends inactive whatever its own switch says.
    std::vector<std::pair<SceneObject*, bool>> pending{{&root, !p || p->activeInHierarchy_}};
    while (!pending.empty()) {
        auto [o, parentActive] = pending.back();
        pending.pop_back();
        o->activeInHierarchy_ = o->activeSelf_ && parentActive;
        for (Transform* c : o->transform().children()) pending.emplace_back(&c->object(), o->activeInHierarchy_);
    }
}

SceneObject* Scene::clone(const SceneObject& source, SceneObject* parent) {
    SceneObject* root = cloneStaged(source, parent);
    // In a template scene the copy stays staged and none of its components is created.
    if (!holdsTemplates()) bringToLife({root});
    return root;
}

SceneObject* Scene::clone(const SceneObject& source, const glm::vec3& position, const glm::quat& rotation,
                          SceneObject* parent) {
    // Placed before it comes to life, so creation code sees its final pose.
    SceneObject* root = cloneStaged(source, parent);
    root->transform_.setPosition(position);
    root->transform_.setRotation(rotation);
    if (!holdsTemplates()) bringToLife({root});
    return root;
}

// ---- destruction ----

void Scene::markDestroyed(SceneObject& o) {
    o.destroyPending_ = true;
    for (auto& c : o.components_) c->destroyPending_ = true;
    for (Transform* c : o.transform().children()) markDestroyed(c->object());
}

void Scene::destroy(SceneObject& object) {
    // A second request, or one for an object inside an already marked subtree, ends here, so an
    // object is queued at most once.
    if (object.destroyPending_ || &object.scene() != this) return;
    // Callbacks stop at once: a destroyed object gets no further frame or step.
    markDestroyed(object);
    destroyObjects_.push_back(&object);
}

void Scene::destroy(Component& component) {
    if (component.destroyPending_ || &component.scene() != this) return;
    // Only marked here. The component stays in its object's list and in memory until
    // processDestroyed, so pointers to it hold for the rest of the frame.
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

void Scene::destroyNow(SceneObject& o) {
    // Whole subtree: disable and destroy callbacks first (parent before children),
    // then free bottom-up.
    std::vector<SceneObject*> order;
    std::function<void(SceneObject&)> walk = [&](SceneObject& x) {
        order.push_back(&x);
        for (Transform* c : x.transform().children()) walk(c->object());
    };
    walk(o);
    for (SceneObject* x : order) {
        for (auto& c : x->components_) {
            // Within one object, each component that is enabled gets onDisable before any gets
            // onDestroy. Components that were never created, as in a template scene, get neither.
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->onDisable();
            }
        }
        for (auto& c : x->components_) {
            routines_.stopAll(*c);
            if (c->created_) c->onDestroy();
        }
    }
    // Systems hear of the subtree children first, after the callbacks and while the components
    // still exist, so they can let go of what they hold for them.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* x = *it;
        for (auto& c : x->components_)
            for (auto& s : systems_) s->componentDestroyed(*c);
        for (auto& s : systems_) s->objectDestroyed(*x);
    }
    // Takes the subtree out of a surviving parent's child list before it is freed.
    o.transform_.setParent(nullptr, true);
    std::vector<Component*> dying;
    for (SceneObject* x : order)
        for (auto& c : x->components_) dying.push_back(c.get());
    forget(dying);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* x = *it;
        // The components are freed here, but the object itself stays in objects_ as a dead shell,
        // so that processDestroyed can still ask isAlive() of pointers in its batch.
        for (auto& c : x->components_) c->markDead();
        x->components_.clear();
        x->markDead();
    }
    compactPending_ = true;
}

void Scene::forget(std::vector<Component*> dying) {
    // One pass over the lists for a whole batch: destroying a big subtree in a
    // big scene stays linear.
    std::sort(dying.begin(), dying.end());
    auto gone = [&dying](Component* c) { return c && std::binary_search(dying.begin(), dying.end(), c); };
    // Set to null instead of erased, so that indices do not shift: [A, B, C] without B becomes [A,
    // null, C].
    std::replace_if(components_.begin(), components_.end(), gone, nullptr);
    for (auto* list : {&fixedStepped_, &framed_, &afterFramed_}) std::replace_if(list->begin(), list->end(), gone, nullptr);
    std::replace_if(startQueue_.begin(), startQueue_.end(), gone, nullptr);
}

void Scene::processDestroyed() {
    // Destruction callbacks may ask for more destruction: loop until quiet.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // The batch is moved out first, so that requests made by the callbacks below land in an
        // empty list and are handled in the next round.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (Component* c : comps) {
            if (!c->isAlive() || (c->object_->destroyPending_)) continue;  // goes with its object
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->onDisable();
            }
            routines_.stopAll(*c);
            if (c->created_) c->onDestroy();
            for (auto& s : systems_) s->componentDestroyed(*c);
            // The scene's lists must drop the pointer before the erase below frees the component.
            forget({c});
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            c->markDead();
            if (it != list.end()) list.erase(it);
        }
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (SceneObject* o : objs) {
            if (!o->isAlive()) continue;
            // A destroyed ancestor takes its descendants along.
            bool ancestorQueued = false;
            for (SceneObject* p = o->parent(); p; p = p->parent())
                if (std::find(objs.begin(), objs.end(), p) != objs.end()) ancestorQueued = true;
            // If a car and its wheel were both destroyed in one frame, the wheel is skipped here
            // because its parent is in the batch, and destroyNow on the car frees both. Otherwise
            // the wheel would get its callbacks on its own.
            if (!ancestorQueued) destroyNow(*o);
        }
        compactPending_ = true;
    }
    // Entries shift and dead objects are freed here, so this must not run inside a frame pass,
    // which relies on fixed indices. Runtime::frame calls it after the last pass.
    if (compactPending_) {
        compactPending_ = false;
        std::erase(components_, nullptr);
        for (auto* list : {&fixedStepped_, &framed_, &afterFramed_}) std::erase(*list, nullptr);
        std::erase(startQueue_, nullptr);
        std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return !o->isAlive(); });
    }
}

void Scene::clear() {
    // Destroying the roots takes their descendants along. This goes through the normal path, so
    // callbacks run and the systems are told before the lists are emptied.
    for (SceneObject* r : rootObjects()) destroy(*r);
    processDestroyed();
    routines_.clear();
    objects_.clear();
    components_.clear();
    fixedStepped_.clear();
    framed_.clear();
    afterFramed_.clear();
    startQueue_.clear();
    systems_.clear();
    // Emptied together with systems_, because findSystem uses one index for both lists.
    systemTypes_.clear();
}

// ---- queries ----

std::vector<SceneObject*> Scene::rootObjects() const {
    // Returns a snapshot, so a caller may destroy objects while looping over it. Objects marked
    // for destruction but not yet freed are included.
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->isAlive() && !o->parent()) out.push_back(o.get());
    return out;
}

std::size_t Scene::liveObjectCount() const {
    std::size_t n = 0;
    for (const auto& o : objects_)
        if (o->isAlive() && !o->destroyPending_) ++n;
    return n;
}

SceneObject* Scene::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->isAlive() && o->activeInHierarchy_ && !o->staged_ && o->name_ == name) return o.get();
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->isAlive() && o->activeInHierarchy_ && !o->staged_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->isAlive() && o->activeInHierarchy_ && !o->staged_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// ---- frame passes ----

void Scene::runStarts() {
    // A waiting component can only start once it is created or enabled, and
    // both say so; until then the queue holds nothing that could start.
    if (!startsDue_) return;
    // Reset before the callbacks run, so that a component created or enabled by an onStart sets it
    // again for the next pass.
    startsDue_ = false;
    // The count is fixed up front. With [A, B, C] queued, B disabled and A's onStart creating D,
    // this pass starts A and C and leaves [B, D]; D starts in the next pass.
    const std::size_t n = startQueue_.size();
    for (std::size_t i = 0; i < n && i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        if (c->destroyPending_) {
            c->inStartQueue_ = false;
            startQueue_[i] = nullptr;
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;  // starts once it is enabled
        c->started_ = true;
        c->inStartQueue_ = false;
        // Taken out of the queue before onStart runs, so a nested call cannot start the component
        // again.
        startQueue_[i] = nullptr;
        c->onStart();
    }
    std::erase(startQueue_, nullptr);
}

void Scene::runFixedStep() {
    // Components added by a callback wait for the next step. The loop goes by index because such
    // an addition may reallocate the list, and an entry may be null after a destruction.
    const std::size_t n = fixedStepped_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = fixedStepped_[i];
        if (c && c->receivesCallbacks()) c->onFixedStep();
    }
    // The size is read anew each time, so a system first requested during this step still takes
    // part in it.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterFixedCallbacks();
}

void Scene::runSystemsBeforeDrawing() {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->beforeDrawing();
}

void Scene::runSystemsAfterDrawing() {
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->afterDrawing();
}

void Scene::runFrame() {
    // Same rule as in runFixedStep: a component added during the pass gets its first onFrame in a
    // later frame.
    const std::size_t n = framed_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = framed_[i];
        if (c && c->receivesCallbacks()) c->onFrame();
    }
}

void Scene::runAfterFrame() {
    const std::size_t n = afterFramed_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = afterFramed_[i];
        if (c && c->receivesCallbacks()) c->onAfterFrame();
    }
}

// ---- state hash ----

std::uint64_t Scene::stateHash() const { return stateHash({}); }

std::uint64_t Scene::stateHash(const std::function<bool(const SceneObject&)>& leaveOut) const {
    StateHasher h;
    for (const auto& o : objects_) {
        if (!o->isAlive()) continue;
        // Each object is asked about separately, so leaving out a parent does not leave out its
        // children.
        if (leaveOut && leaveOut(*o)) continue;
        h.text(o->name_);
        h.value(o->activeInHierarchy_);
        h.value(o->transform_.position());
        h.value(o->transform_.rotation());
        // Fields are hashed as their serialized text. Layer, tag and scale are not hashed
        // directly, so a difference in those alone does not show unless it changes a pose or a
        // field.
        for (const auto& c : o->components_) h.text(writeFields([&c](Fields& f) { c->reflect(f); }).dump());
    }
    return h.result();
}

}  // namespace engine
