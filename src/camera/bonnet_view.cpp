#include "camera/bonnet_view.h"

#include <algorithm>

#include "camera/bonnet_model.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/renderer.h"

namespace camera {

namespace {

// The renderer that carries the car's paint: the one with a "paint" material
// and the largest drawn bounds (the shell, not a door or a mirror).
engine::MeshRenderer* paintedShell(engine::SceneObject& car, engine::MaterialPtr& paint) {
    engine::MeshRenderer* best = nullptr;
    float bestVolume = -1.0f;
    for (engine::MeshRenderer* r : car.getComponentsInChildren<engine::MeshRenderer>(true)) {
        const auto& slots = r->sharedMaterials();
        auto it = std::find_if(slots.begin(), slots.end(), [](const engine::MaterialPtr& m) { return m && m->name == "paint"; });
        if (it == slots.end()) continue;
        const glm::vec3 e = r->bounds().extents;
        const float volume = e.x * e.y * e.z;
        if (volume > bestVolume) {
            best = r;
            bestVolume = volume;
            paint = *it;
        }
    }
    return best;
}

}  // namespace

void BonnetView::reflect(engine::Fields& f) {
    InitializePlayer::reflect(f);
    f("BonnetPresetName", BonnetPresetName);
    f("CockpitLayer", CockpitLayer);
}

const CameraPreset* BonnetView::BonnetPreset(const CameraController& controller) const {
    for (const CameraPreset& p : controller.CameraPresets)
        if (p.PresetName == BonnetPresetName) return &p;
    return nullptr;
}

int BonnetView::OwnLayer(const CameraController& controller) const {
    return std::clamp(CockpitLayer + std::clamp(controller.PlayerIndex, 0, 1), 0, 31);
}

bool BonnetView::Initialize(vehicle::VehicleController* vehicle) {
    if (!InitializePlayer::Initialize(vehicle)) return false;
    controller_ = engine::Handle<CameraController>(object().getComponentInParent<CameraController>());
    if (model_) scene().destroy(*model_);
    model_.reset();
    if (!controller_) return true;
    if (const CameraPreset* preset = BonnetPreset(*controller_)) Build(*vehicle, *controller_, *preset);
    return true;
}

void BonnetView::Build(vehicle::VehicleController& vehicle, const CameraController& controller, const CameraPreset& preset) {
    engine::MaterialPtr paint;
    engine::MeshRenderer* shell = paintedShell(vehicle.object(), paint);

    BonnetShape shape;
    shape.car = vehicle.Bounds();
    // The view's pivot is the middle of the car's bounds; the preset places the eye from there.
    shape.eye = vehicle.Bounds().center + preset.GetLocalPosition(vehicle.Size());
    std::vector<glm::vec3> shellPoints;
    if (shell) {
        const auto* filter = shell->object().getComponent<engine::MeshFilter>();
        if (filter && filter->sharedMesh()) {
            const glm::mat4 toCar = vehicle.transform().worldToLocalMatrix() * shell->transform().localToWorldMatrix();
            for (const glm::vec3& v : filter->sharedMesh()->vertices) shellPoints.push_back(glm::vec3(toCar * glm::vec4(v, 1.0f)));
        }
    }
    const float front = shape.car.center.z + shape.car.extents.z;
    const float nearZ = shape.eye.z + kDashboardFar + 0.05f, farZ = std::max(nearZ + 0.3f, front - 0.15f);
    const float halfWidth = shape.car.extents.x * 0.4f;
    const float fallback = shape.eye.y - 0.45f;
    shape.bonnetNear = highestBetween(shellPoints, halfWidth, nearZ - 0.1f, nearZ + 0.1f, fallback);
    shape.bonnetFar = highestBetween(shellPoints, halfWidth, farZ - 0.1f, farZ + 0.1f, fallback - 0.1f);
    // The windscreen and the roof above the eye are no part of what the dashboard must cover.
    shape.scuttle = highestBetween(shellPoints, halfWidth, shape.eye.z + kDashboardNear, shape.eye.z + kDashboardFar,
                                   fallback + 0.1f, shape.eye.y - 0.12f);

    engine::SceneObject* model = scene().createObject("BonnetView", &vehicle.object());
    model->setLayer(OwnLayer(controller));
    model->addComponent<engine::MeshFilter>()->setSharedMesh(makeBonnetAndDashboard(shape));
    auto* renderer = model->addComponent<engine::MeshRenderer>();
    // Lit by the sky alone: under the car's own roof the sun's shadow map cuts
    // stripes across it that change with every turn.
    renderer->castShadows = false;
    renderer->receiveShadows = false;
    // Its own "paint" material in the car's colour: a later repaint of the car reaches it too.
    auto painted = std::make_shared<engine::Material>();
    painted->name = "paint";
    if (paint) {
        painted->color = paint->color;
        painted->smoothness = paint->smoothness;
    } else {
        painted->color = engine::Color(0.5f, 0.5f, 0.52f, 1.0f);
    }
    painted->color.a = 1.0f;
    auto trim = std::make_shared<engine::Material>();
    trim->name = "dashboard trim";
    trim->color = engine::Color(0.05f, 0.05f, 0.055f, 1.0f);
    trim->smoothness = 0.2f;
    renderer->setSharedMaterials({painted, trim});
    model->setActive(false);
    model_ = engine::Handle<engine::SceneObject>(model);
}

bool BonnetView::Showing() const { return model_ && model_->activeSelf(); }

void BonnetView::onAfterFrame() {
    CameraController* controller = controller_.get();
    if (!controller) return;
    const int own = OwnLayer(*controller), other = own == CockpitLayer ? CockpitLayer + 1 : CockpitLayer;
    if (engine::Camera* cam = controller->MainCamera.get()) {
        // This player's camera draws its own model and never the other player's.
        std::int32_t mask = cam->layers.value;
        mask |= engine::LayerMask::of(own).value;
        mask &= ~engine::LayerMask::of(other).value;
        cam->layers = engine::LayerMask(mask);
    }
    if (!model_) return;
    const CameraPreset* active = controller->ActivePreset();
    const bool show = active && active->PresetName == BonnetPresetName;
    if (model_->activeSelf() != show) model_->setActive(show);
}

void BonnetView::onDestroy() {
    if (model_ && !model_->destroyPending()) scene().destroy(*model_);
}

}  // namespace camera
