#pragma once

namespace ui {

// Makes the dashboard's components known to data files.
void registerDashboardTypes();

}  // namespace ui
