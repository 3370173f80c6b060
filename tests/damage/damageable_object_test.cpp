// Parts take capped damage once per hit, report every change and die once.

#include <gtest/gtest.h>

#include "damage/damageable_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

using namespace damage;

namespace {

// Tests how damage changes a part's health, which events it raises and in what order, and how
// starting health is read from a data file. The fixture makes one scene object, and part() adds a
// recording component to it. That component's event handlers and DoDeath override append to a
// single log, so one comparison checks both the content and the order of what happened. The mesh
// centre and movement tests add further components to the same object. The data test at the end
// needs no scene and reads JSON into a bare DamageableObject.
class Part : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::reset();
        object = runtime.scene().createObject("Part");
    }
    DamageableObject* part(float health, float maxDamage = std::numeric_limits<float>::infinity()) {
        auto* p = object->addComponent<Recording>();
        p->Health = health;
        p->MaxDamage = maxDamage;
        // Clearing the flag lets InitDamageObject run afresh after Health was set, so percentages
        // refer to the health passed in.
        p->_IsInitedReset();
        p->InitDamageObject();
        // The amount is cut to an int, so a negative zero is also logged as "change 0".
        p->subs.push_back(p->OnChangeHealthAction.subscribe([p](float d) { p->log.push_back("change " + std::to_string(static_cast<int>(d))); }));
        p->subs.push_back(p->OnDeathAction.subscribe([p] { p->log.push_back("death"); }));
        return p;
    }
    struct Recording : DamageableObject {
        std::vector<std::string> log;
        std::vector<engine::Subscription> subs;
        void DoDeath() override { log.push_back("reaction"); }
        void _IsInitedReset() { _IsInited = false; }
    };
    // Valid only for parts made by part(), because the cast to Recording is unchecked.
    static std::vector<std::string>& logOf(DamageableObject* p) { return static_cast<Recording*>(p)->log; }

    engine::Runtime runtime;
    engine::SceneObject* object = nullptr;
};

TEST_F(Part, DamageIsCappedAndReported) {
    DamageableObject* p = part(100, 30);
    // The hit of 50 is cut to the cap of 30, and the event carries the signed change that was
    // applied, not the damage asked for.
    p->SetDamage(50);
    EXPECT_FLOAT_EQ(p->Health, 70.0f);
    EXPECT_FLOAT_EQ(p->HealthPercent(), 0.7f);
    EXPECT_EQ(logOf(p), (std::vector<std::string>{"change -30"}));
}

TEST_F(Part, LethalHitReportsChangeThenDeathThenReactionAndNothingAfter) {
    DamageableObject* p = part(10);
    // The health left does not limit a hit: 10 - 25 gives -15 and the event reports the full -25,
    // while HealthPercent stops at 0.
    p->SetDamage(25);
    EXPECT_FLOAT_EQ(p->Health, -15.0f);
    EXPECT_FLOAT_EQ(p->HealthPercent(), 0.0f);
    EXPECT_TRUE(p->IsDead());
    EXPECT_EQ(logOf(p), (std::vector<std::string>{"change -25", "death", "reaction"}));
    p->SetDamage(5);
    p->Kill();
    EXPECT_EQ(logOf(p).size(), 3u);
    EXPECT_FLOAT_EQ(p->Health, -15.0f);
}

TEST_F(Part, KillTakesTheRemainingHealth) {
    DamageableObject* p = part(40);
    p->Kill();
    EXPECT_EQ(logOf(p), (std::vector<std::string>{"change -40", "death", "reaction"}));
    EXPECT_FLOAT_EQ(p->Health, 0.0f);
    EXPECT_FLOAT_EQ(p->HealthPercent(), 0.0f);
}

TEST_F(Part, ZeroDamageStillReportsAndBadDamageNeverHeals) {
    DamageableObject* p = part(50, -10);  // a negative cap must not turn hits into healing
    // The hit still sends a change of 0, the first of the three log entries; NaN and -5 give the
    // other two.
    p->SetDamage(20);
    EXPECT_FLOAT_EQ(p->Health, 50.0f);
    p->MaxDamage = std::numeric_limits<float>::infinity();
    p->SetDamage(std::nanf(""));
    p->SetDamage(-5);
    EXPECT_FLOAT_EQ(p->Health, 50.0f);
    EXPECT_EQ(logOf(p), (std::vector<std::string>{"change 0", "change 0", "change 0"}));
    EXPECT_FLOAT_EQ(p->GetClampedDamage(1e9f), 1e9f);
}

TEST_F(Part, PartWithNoInitialHealthHasZeroPercentNotNaN) {
    DamageableObject* p = part(0);
    EXPECT_TRUE(p->IsDead());
    // The percentage reads 1 here although the part is dead; it drops to 0 once a hit takes the
    // health given later, where 0 / 0 would be NaN.
    EXPECT_FLOAT_EQ(p->HealthPercent(), 1.0f);
    p->SetDamage(5);  // already dead: nothing changes
    EXPECT_FLOAT_EQ(p->Health, 0.0f);
    p->Health = 1;  // health given after initialisation: 0 is no reference for a percentage
    p->SetDamage(1);
    EXPECT_FLOAT_EQ(p->HealthPercent(), 0.0f);
}

TEST_F(Part, DamageDataAppliesOnlyTheLargestDamageOnce) {
    DamageableObject* p = part(100);
    DamageableObjectData data(p);
    EXPECT_FLOAT_EQ(data.Damage, 0.0f);
    // 12 replaces 5 and 7 does not replace 12, so one hit of 12 lands; a sum would leave 76.
    for (float d : {5.0f, 12.0f, 7.0f}) data.TrySetMaxDamage(d);
    data.ApplyDamage();
    EXPECT_FLOAT_EQ(p->Health, 88.0f);
    EXPECT_FLOAT_EQ(data.Damage, 0.0f);
    // Applying reset Damage to 0, and a second call must not even send a change of 0, unlike
    // SetDamage with a hit clamped to zero.
    data.ApplyDamage();  // nothing pending
    EXPECT_EQ(logOf(p), (std::vector<std::string>{"change -12"}));
}

TEST_F(Part, LocalCenterPointIsTheMeanVertexOrTheOrigin) {
    DamageableObject* p = part(100);
    // With no MeshFilter yet the origin is returned but must not be cached, or the mean below
    // would not be seen.
    EXPECT_EQ(p->LocalCenterPoint(), glm::vec3(0.0f));
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->vertices = {{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 6}};
    object->addComponent<engine::MeshFilter>()->setSharedMesh(mesh);
    EXPECT_EQ(p->LocalCenterPoint(), glm::vec3(1, 2, 1.5f));
    // Computed again, x would be 104 / 5 = 20.8.
    mesh->vertices.push_back({100, 100, 100});
    EXPECT_EQ(p->LocalCenterPoint(), glm::vec3(1, 2, 1.5f));  // cached
    engine::SceneObject* empty = runtime.scene().createObject("Empty");
    // A mesh without vertices must not lead to a division by a count of 0.
    empty->addComponent<engine::MeshFilter>()->setSharedMesh(std::make_shared<engine::Mesh>());
    EXPECT_EQ(empty->addComponent<DamageableObject>()->LocalCenterPoint(), glm::vec3(0.0f));
}

TEST_F(Part, MoveableDOShiftsItsLocalPosition) {
    auto* m = object->addComponent<MoveableDO>();
    object->transform().setLocalPosition({1, 1, 1});
    m->MoveObject({0, -0.5f, 0.25f});
    EXPECT_EQ(object->transform().localPosition(), glm::vec3(1, 0.5f, 1.25f));
    EXPECT_TRUE(m->IsInited());
}

}  // namespace

namespace {

// A part's starting health from a data file must leave it alive and hittable.
TEST(PartData, HealthOutsideItsRangeIsReportedAndTheDefaultKept) {
    // -1e308 fits a double but not a float, so it has a message of its own; the other rejected
    // rows fail the range check, which accepts 0 itself.
    const struct {
        const char* json;
        const char* reported;  // empty: accepted
        float expected;
    } cases[] = {
        {R"({"Health": -1e308})", "outside the range of the field's type", 100},
        {R"({"Health": -1})", "/fields/Health: must be from 0 to 1000000000, got -1", 100},
        {R"({"Health": 2e9})", "must be from 0 to 1000000000", 100},
        {R"({"Health": "inf"})", "must be from 0 to 1000000000, got inf", 100},
        {R"({"Health": 0})", "", 0},
        {R"({"Health": 40})", "", 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new part for each row, so a rejected value must leave the default of 100 and not a
        // value from an earlier row.
        DamageableObject part;
        engine::LogCapture log;
        engine::ReadContext ctx("part.json");
        // The scope adds the "fields" step that appears in the expected path /fields/Health.
        engine::ReadContext::Scope scope(ctx, "fields");
        engine::readFields([&part](engine::Fields& f) { part.reflect(f); }, engine::Json::parse(c.json), ctx);
        EXPECT_FLOAT_EQ(part.Health, c.expected);
        if (*c.reported) {
            EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.reported)) << (log.entries().empty() ? "" : log.entries().front().text);
            EXPECT_TRUE(log.contains(engine::LogLevel::Error, "part.json"));
        } else {
            EXPECT_TRUE(log.entries().empty());
        }
    }
}

}  // namespace
