/*
 * Forwards a component's lookups and routine calls to its owning object and scene, and turns
 * changes of the enabled flag into paired onEnable and onDisable calls.
 */
#include "engine/core/component.h"

#include "engine/core/scene.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && created_ && !destroyPending_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a change made before creation or under an inactive object is
    // kept, just without a callback here.
    if (!created_ || destroyPending_ || !object_->activeInHierarchy()) return;
    if (enabled && !enableCalled_) {
        // Set before onEnable runs, so a setEnabled(false) made inside it still gets its matching
        // onDisable.
        enableCalled_ = true;
        if (!started_) object_->scene().noteStartDue();
        onEnable();
    } else if (!enabled && enableCalled_) {
        enableCalled_ = false;
        onDisable();
    }
}

RoutineId Component::startRoutine(Routine routine) {
    if (!created_ || destroyPending_ || !object_->activeInHierarchy()) return 0;  // an inactive owner runs nothing
    return scene().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    // Id 0 is what startRoutine returns when it refuses.
    if (id) scene().routines().stop(id);
}

void Component::stopAllRoutines() { scene().routines().stopAll(*this); }

bool Component::routineRunning(RoutineId id) const { return id && object_->scene().routines().running(id); }

}  // namespace engine
