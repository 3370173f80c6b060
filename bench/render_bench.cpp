// CPU cost of a frame's drawing work without a GPU: building the submission
// (visibility, draws per camera, shadow casters, light assignment, widgets)
// for a field of N boxes, the same with smoke and tyre marks in view, and the
// visibility pass alone as headless runs do it.

#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/frame_builder.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/visibility.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"

using namespace engine;

namespace {

// N boxes on a square grid 4 m apart around the origin, a camera looking across
// them, a sun and eight street lamps; about half the boxes are in view.
struct Field {
    explicit Field(int n) {
        screen::setSize(screen::kHeadlessSize);
        const MeshPtr mesh = makeBoxMesh(glm::vec3(1.5f));
        auto paint = std::make_shared<Material>();
        const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
        for (int i = 0; i < n; ++i) {
            SceneObject* o = scene.createObject("Box");
            o->transform().setPosition({(static_cast<float>(i % side) - side * 0.5f) * 4.0f, 0.75f, (static_cast<float>(i / side) - side * 0.5f) * 4.0f});
            o->addComponent<MeshFilter>()->setSharedMesh(mesh);
            o->addComponent<MeshRenderer>()->setSharedMaterial(paint);
        }
        SceneObject* cam = scene.createObject("Camera");
        cam->transform().setPosition({0, 6, -static_cast<float>(side) * 2.0f - 5.0f});
        cam->transform().setRotation(lookRotation({0.4f, -0.2f, 1.0f}));
        cam->addComponent<Camera>();
        SceneObject* sun = scene.createObject("Sun");
        sun->transform().setRotation(lookRotation({0.3f, -1.0f, 0.5f}));
        sun->addComponent<Light>()->type = LightType::Directional;
        for (int i = 0; i < 8; ++i) {
            SceneObject* l = scene.createObject("Lamp");
            l->transform().setPosition({static_cast<float>(i) * 6.0f - 24.0f, 3.0f, 0.0f});
            l->addComponent<Light>()->range = 12.0f;
        }
    }
    Scene scene;
};

// Builds and hands over the frame of `field` once per iteration; returns the last one.
FrameSubmission measureSubmission(benchmark::State& state, Field& field) {
    RenderSystem& system = field.scene.system<RenderSystem>();
    FrameBuilder builder;
    FrameSubmission frame;
    NullRenderBackend backend;
    for (auto _ : state) {
        builder.build(system, screen::sizeF(), frame);
        backend.render(frame);
        benchmark::DoNotOptimize(frame.draws.data());
    }
    return frame;
}

void BM_BuildSubmission(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    const FrameSubmission frame = measureSubmission(state, field);
    state.counters["drawsInView"] = static_cast<double>(frame.cameras.empty() ? 0 : frame.cameras[0].opaque.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildSubmission)->Arg(1)->Arg(100)->Arg(1000);

// 100 boxes plus, in view, eight smoke systems of N live particles each (sorted
// far to near per camera) and sixteen tyre marks of 120 points each.
void BM_BuildSubmissionWithEffects(benchmark::State& state) {
    Field field(100);
    const int perSystem = static_cast<int>(state.range(0));
    for (int s = 0; s < 8; ++s) {
        SceneObject* o = field.scene.createObject("Smoke");
        o->transform().setPosition({static_cast<float>(s) * 3.0f - 12.0f, 0.5f, 10.0f});
        auto* ps = o->addComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->maxParticles = perSystem;
        ps->startLifetime = 1000.0f;
        ps->shape = ParticleShape::Sphere;
        ps->radius = 3.0f;
        ps->Emit(perSystem);
    }
    for (int m = 0; m < 16; ++m) {
        SceneObject* o = field.scene.createObject("Mark");
        auto* trail = o->addComponent<TrailRenderer>();
        trail->time = 1000.0f;
        trail->minVertexDistance = 0.1f;
        for (int p = 0; p < 120; ++p) {
            const float a = static_cast<float>(p) * 0.05f;
            o->transform().setPosition({static_cast<float>(m) * 1.5f - 12.0f + std::sin(a) * 2.0f, 0.05f, 5.0f + static_cast<float>(p) * 0.2f});
            trail->advance(0.01f);
        }
    }
    const FrameSubmission frame = measureSubmission(state, field);
    state.counters["sprites"] = static_cast<double>(frame.cameras.empty() ? 0 : frame.cameras[0].sprites.size());
    state.counters["ribbonVertices"] = static_cast<double>(frame.ribbonVertices.size());
}
BENCHMARK(BM_BuildSubmissionWithEffects)->Arg(0)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

// One smoke system of N particles moved on by one frame (on screen), at the
// quality level with the largest particle budget.
void BM_ParticleSimulation(benchmark::State& state) {
    quality::setLevel(quality::count() - 1);
    Scene scene;
    auto* ps = scene.createObject("Smoke")->addComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->maxParticles = static_cast<int>(state.range(0));
    ps->startLifetime = 1e9f;
    ps->drag = 0.5f;
    ps->sizeOverLifetime = AnimationCurve::linear(0, 1, 1, 2);
    ps->colorOverLifetime.keys = {{0.0f, Color::white()}, {1.0f, Color::clear()}};
    ps->Emit(ps->maxParticles);
    for (auto _ : state) {
        ps->simulate(0.016f);
        benchmark::DoNotOptimize(ps->particles().data());
    }
    state.SetItemsProcessed(state.iterations() * ps->particleCount());
    quality::setLevel(3);
}
BENCHMARK(BM_ParticleSimulation)->Arg(1000)->Arg(4000);

void BM_VisibilityPass(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    RenderSystem& system = field.scene.system<RenderSystem>();
    for (auto _ : state) evaluateVisibility(system, screen::sizeF());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VisibilityPass)->Arg(1)->Arg(100)->Arg(1000);

// A dashboard-sized overlay: N gauges, each a background, a radial fill and a label.
void BM_WidgetOverlay(benchmark::State& state) {
    Field field(0);
    SceneObject* root = field.scene.createObject("Canvas");
    root->addComponent<Canvas>();
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* g = field.scene.createObject("Gauge", root);
        auto* rt = g->addComponent<RectTransform>();
        rt->setAnchoredPosition({static_cast<float>(i % 10) * 60.0f - 300.0f, static_cast<float>(i / 10) * 60.0f - 200.0f});
        rt->sizeDelta = {50, 50};
        g->addComponent<Image>()->color = Color(0, 0, 0, 0.5f);
        SceneObject* fill = field.scene.createObject("Fill", g);
        fill->addComponent<RectTransform>()->sizeDelta = {44, 44};
        auto* img = fill->addComponent<Image>();
        img->filled = true;
        img->fillAmount = 0.37f;
        SceneObject* label = field.scene.createObject("Label", g);
        label->addComponent<RectTransform>()->sizeDelta = {50, 20};
        label->addComponent<Text>()->text = "123";
    }
    registerUiTypes();  // installs the overlay builder the frame calls
    RenderSystem& system = field.scene.system<RenderSystem>();
    FrameBuilder builder;
    FrameSubmission frame;
    for (auto _ : state) {
        builder.build(system, screen::sizeF(), frame);
        benchmark::DoNotOptimize(frame.ui.vertices.data());
    }
    state.counters["uiVertices"] = static_cast<double>(frame.ui.vertices.size());
}
BENCHMARK(BM_WidgetOverlay)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
