// A short race on the club circuit as the race tool runs it: every car finishes
// its laps without a reset, no lap beats the physics of a point mass, and each
// car's best lap comes within 15 % of it (a driver that settles below its
// target on the straights or spins out of the hairpin is well beyond that).

#include <gtest/gtest.h>

#include <algorithm>

#include "app/headless_runner.h"
#include "app/race.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"

TEST(CircuitRace, EveryCarFinishesNoFasterThanThePointMassAndWithin15PercentOfIt) {
    app::registerAllTypes();
    if (!engine::typeRegistry().hasComponent("RaceAIControl")) GTEST_SKIP() << "this build has no AI drivers";
    engine::LogCapture log;
    app::Options o;
    o.race = true;
    o.scene = "circuit_short";
    o.cars = 4;
    o.laps = 2;
    o.seed = 3;
    o.reference = true;
    app::RaceResult race;
    ASSERT_EQ(app::runRace(o, &race), 0);
    ASSERT_EQ(race.order.size(), 4u);
    ASSERT_EQ(race.references.size(), 2u);
    auto reference = [&](const std::string& vehicle) {
        for (const auto& ref : race.references)
            if (ref.vehicle == vehicle) return ref.lap.time;
        ADD_FAILURE() << "no reference lap for " << vehicle;
        return 0.0;
    };
    // A lap faster than the point mass would mean a cut track or a miscounted lap.
    for (const auto& r : race.order) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.resets, 0);
        ASSERT_EQ(r.laps.size(), 2u);
        for (double lap : r.laps) EXPECT_GT(lap, reference(r.vehicle));
        EXPECT_LT(*std::min_element(r.laps.begin(), r.laps.end()), 1.15 * reference(r.vehicle));
    }
    EXPECT_EQ(race.order.front().vehicle, "sportscar") << "the faster car wins";
}
