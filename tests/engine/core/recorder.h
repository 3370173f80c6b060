#pragma once
// A component that writes every callback it receives into a shared journal, so
// tests can assert on the exact order of the frame loop.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace testing_support {

inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
    SANDBOX_COMPONENT(Recorder)
public:
    std::string label = "?";
    engine::Handle<engine::SceneObject> target;  // any reference, for cloning tests

    void reflect(engine::Fields& f) override {
        f("label", label);
        f("target", target);
    }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFixedStep() override { note("fixed"); }
    void onFrame() override {
        note("frame");
        if (onFrameHook) onFrameHook(*this);
    }
    void onAfterFrame() override { note("after"); }
    void onDestroy() override { note("destroy"); }

    std::function<void(Recorder&)> onFrameHook;

private:
    void note(const char* what) { journal().push_back(label + "." + what); }
};

inline void registerRecorder() { engine::typeRegistry().addComponent<Recorder>(); }

// The journal entries that start with a given label prefix, in order.
inline std::vector<std::string> entriesOf(const std::string& label) {
    std::vector<std::string> out;
    for (const auto& e : journal())
        if (e.rfind(label + ".", 0) == 0) out.push_back(e);
    return out;
}

}  // namespace testing_support
