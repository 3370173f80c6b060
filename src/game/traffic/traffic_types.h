#pragma once

namespace traffic {

void registerTrafficTypes();

}  // namespace traffic
