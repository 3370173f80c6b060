// Costs of the runtime itself: one frame over many components, and cloning a
// large template.

#include <benchmark/benchmark.h>

#include "engine/core/reflection.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace {

class Empty : public engine::Component {
    SANDBOX_COMPONENT(Empty)
public:
    float a = 1, b = 2;
    glm::vec3 c{0.0f};
    engine::Handle<engine::SceneObject> ref;
    void reflect(engine::Fields& f) override {
        f("a", a);
        f("b", b);
        f("c", c);
        f("ref", ref);
    }
};

// One frame (one fixed step) with 10,000 components whose callbacks do nothing.
void BM_FrameWith10000Components(benchmark::State& state) {
    engine::Time::reset();
    engine::Runtime runtime;
    for (int i = 0; i < 1000; ++i) {
        engine::SceneObject* o = runtime.scene().createObject("O");
        for (int k = 0; k < 10; ++k) o->addComponent<Empty>();
    }
    runtime.frame(0.02f);  // starts
    for (auto _ : state) runtime.frame(0.02f);
    state.counters["components"] = 10000;
}
BENCHMARK(BM_FrameWith10000Components)->Unit(benchmark::kMicrosecond);

// Cloning a 200-object template (a tree of depth 3, two components each, with
// references inside the subtree to redirect), then destroying the copy.
void BM_Clone200ObjectPrefab(benchmark::State& state) {
    engine::Time::reset();
    engine::Runtime runtime;
    engine::Scene templates(engine::Scene::Kind::Templates);
    engine::SceneObject* root = templates.createStaged("Root");
    std::vector<engine::SceneObject*> all{root};
    while (all.size() < 200) {
        engine::SceneObject* parent = all[(all.size() - 1) / 4];
        all.push_back(templates.createStaged("Part", parent));
    }
    for (auto* o : all) {
        o->addComponent<Empty>()->ref = engine::Handle<engine::SceneObject>(root);
        o->addComponent<Empty>();
    }
    for (auto _ : state) {
        engine::SceneObject* copy = runtime.scene().clone(*root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        runtime.scene().destroy(*copy);
        runtime.scene().processDestroyed();
        state.ResumeTiming();
    }
    state.counters["objects"] = 200;
}
BENCHMARK(BM_Clone200ObjectPrefab)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
