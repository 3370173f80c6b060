#include "ui/dashboard_types.h"

#include "engine/core/type_registry.h"
#include "ui/car_state_ui.h"

namespace ui {

void registerDashboardTypes() { engine::typeRegistry().addComponent<CarStateUI>(); }

}  // namespace ui
