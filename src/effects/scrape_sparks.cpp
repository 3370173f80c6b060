/*
 * Throws sparks for a vehicle's collision reports. onCreate finds the vehicle above and subscribes
 * to its first-touch and staying contacts, and both lead to Scrape. Scrape first rejects whole
 * reports by visibility, layer and kind of object, then goes through the contacts and emits for
 * those that slide fast enough. The subscriptions last until onDestroy.
 */
#include "effects/scrape_sparks.h"

#include <algorithm>
#include <cmath>

#include "effects/scrape_contact.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

namespace effects {

void ScrapeSparks::reflect(engine::Fields& f) {
    f("Sparks", Sparks);
    f("SparkSurfaces", SparkSurfaces);
    f("MinSlideSpeed", MinSlideSpeed);
    f("SparksPerSlideSpeed", SparksPerSlideSpeed);
    f("MaxSparksPerContact", MaxSparksPerContact);
    f("MaxContacts", MaxContacts);
}

void ScrapeSparks::onCreate() {
    vehicle_ = engine::Handle<vehicle::VehicleController>(object().getComponentInParent<vehicle::VehicleController>());
    if (!vehicle_) {
        engine::log::error(engine::str("[", object().name(), "] ScrapeSparks without VehicleController in parent"));
        setEnabled(false);
        return;
    }
    const auto onContact = [this](vehicle::VehicleController*, const engine::Collision& c) { Scrape(c); };
    enter_ = vehicle_->CollisionAction.subscribe(onContact);
    stay_ = vehicle_->CollisionStayAction.subscribe(onContact);
}

void ScrapeSparks::onDestroy() {
    enter_ = {};
    stay_ = {};
}

int ScrapeSparks::Scrape(const engine::Collision& collision) {
    engine::ParticleSystem* sparks = Sparks.get();
    // The subscriptions are kept while the component is disabled, so the enabled state has to be
    // tested here.
    if (!sparks || !isActiveAndEnabled() || !vehicle_ || !vehicle_->VehicleIsVisible()) return 0;
    const engine::SceneObject* other = collision.otherObject();
    if (!other || !SparkSurfaces.contains(other->layer())) return 0;
    // Metal on metal or on the fixed world; a cone flung away is no scrape.
    const bool otherVehicle = other->getComponentInParent<vehicle::VehicleController>() != nullptr;
    if (!otherVehicle && !hitsFixedWorld(collision)) return 0;
    int thrown = 0, used = 0;
    for (const engine::ContactPoint& contact : collision.contacts) {
        if (used >= MaxContacts) break;
        if (isWheelContact(contact)) continue;
        const ContactMotion motion = contactMotion(collision, contact);
        if (!(motion.slideSpeed >= MinSlideSpeed)) continue;
        // Counted only after the wheel and speed tests, so contacts skipped by those do not use up
        // MaxContacts.
        ++used;
        // With the defaults a slide of 10 m/s gives 6 sparks, while 30 m/s works out at 18 and is
        // held to 12.
        const int count = std::clamp(static_cast<int>(std::lround(motion.slideSpeed * SparksPerSlideSpeed)), 1,
                                     std::max(1, MaxSparksPerContact));
        const glm::vec3 along = motion.slide / motion.slideSpeed;
        for (int i = 0; i < count; ++i) {
            // Dragged along by the sliding surface, bounced off the other one, a little up.
            engine::EmitParams p;
            // Starts 0.03 off the contact along the normal, on the vehicle's side.
            p.position = contact.point + contact.normal * 0.03f;
            p.velocity = along * motion.slideSpeed * random_.range(0.2f, 0.55f) + contact.normal * random_.range(0.5f, 3.0f) +
                         glm::vec3(0.0f, random_.range(0.5f, 2.5f), 0.0f) + random_.insideUnitSphere() * 1.5f;
            sparks->Emit(p, 1);
        }
        thrown += count;
    }
    thrown_ += thrown;
    return thrown;
}

}  // namespace effects
