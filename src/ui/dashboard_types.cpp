/*
 * Adds the dashboard and telemetry components to the type registry; another component needs its
 * own line here.
 */
#include "ui/dashboard_types.h"

#include "engine/core/type_registry.h"
#include "ui/car_state_ui.h"
#include "ui/telemetry_overlay.h"

namespace ui {

void registerDashboardTypes() {
    engine::typeRegistry().addComponent<CarStateUI>();
    engine::typeRegistry().addComponent<TelemetryOverlay>();
}

}  // namespace ui
