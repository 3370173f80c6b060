/*
 * Keeps named booleans in a list and finds them by the id that propertyId() gives for the name.
 * The string versions convert the name and use the id versions, so both follow the same path.
 */
#include "engine/render/animation_controller.h"

#include "engine/render/property_id.h"

namespace engine {

// The search takes the first match, so a later duplicate name is never reached.
AnimationController::Parameter* AnimationController::find(int id) {
    for (auto& p : parameters_)
        if (propertyId(p.name) == id) return &p;
    return nullptr;
}

const AnimationController::Parameter* AnimationController::find(int id) const {
    for (const auto& p : parameters_)
        if (propertyId(p.name) == id) return &p;
    return nullptr;
}

void AnimationController::setBool(int id, bool value) {
    Parameter* p = find(id);
    if (!p || p->value == value) return;
    // Stored before the event is raised, so a handler that reads the parameter sees the new value.
    p->value = value;
    onParameterChanged.invoke(p->name, value);
}

void AnimationController::setBool(const std::string& name, bool value) { setBool(propertyId(name), value); }
bool AnimationController::getBool(int id) const {
    const Parameter* p = find(id);
    return p && p->value;
}
bool AnimationController::getBool(const std::string& name) const { return getBool(propertyId(name)); }
bool AnimationController::hasParameter(const std::string& name) const { return find(propertyId(name)) != nullptr; }

}  // namespace engine
