// The same scene with the same seed gives the same state at every frame.

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/reflection.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"

using namespace engine;

namespace {

// Wanders by random steps and spawns copies of itself now and then.
class Wanderer : public Component {
    SANDBOX_COMPONENT(Wanderer)
public:
    float Energy = 0;
    void reflect(Fields& f) override { f("Energy", Energy); }
    void onFixedStep() override {
        Random& r = globalRandom();
        transform().translate({r.range(-1.0f, 1.0f), 0, r.range(-1.0f, 1.0f)});
        Energy += r.range(0.0f, 1.0f);
        if (Energy > 30 && scene().objects().size() < 40) {
            Energy = 0;
            scene().clone(object());
        }
    }
};

std::vector<std::uint64_t> run(std::uint32_t seed) {
    Time::reset();
    seedGlobalRandom(seed);
    Runtime runtime;
    SceneObject* o = runtime.scene().createStaged("Wanderer");
    o->addComponent<Wanderer>();
    runtime.scene().bringToLife({o});
    std::vector<std::uint64_t> hashes;
    for (int i = 0; i < 200; ++i) {
        runtime.frame(1.0f / 60.0f);
        hashes.push_back(runtime.scene().stateHash());
    }
    return hashes;
}

TEST(Determinism, SameSeedSameStateAtEveryFrame) {
    typeRegistry().addComponent<Wanderer>();
    const auto a = run(7);
    const auto b = run(7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, run(8));
}

}  // namespace
