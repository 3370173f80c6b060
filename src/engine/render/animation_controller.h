#pragma once
// A model's animation state as named boolean parameters that other parts read
// to change its look (a lamp that is lit or broken). Parameters are declared in
// the data file; setting one that was never declared is ignored, reading one
// answers false.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/event.h"

namespace engine {

class AnimationController : public Component {
    SANDBOX_COMPONENT(AnimationController)
public:
    struct Parameter {
        std::string name;
        bool value = false;
        void reflect(Fields& f) {
            f("name", name);
            f("value", value);
        }
    };

    // By name or by propertyId(name).
    void setBool(const std::string& name, bool value);
    void setBool(int id, bool value);
    bool getBool(const std::string& name) const;
    bool getBool(int id) const;
    bool hasParameter(const std::string& name) const;
    const std::vector<Parameter>& parameters() const { return parameters_; }

    // Raised with the parameter's name and new value when one changes.
    Event<const std::string&, bool> onParameterChanged;

    void reflect(Fields& f) override { f("parameters", parameters_); }

private:
    Parameter* find(int id);
    const Parameter* find(int id) const;
    std::vector<Parameter> parameters_;
};

}  // namespace engine
