#pragma once
namespace damage {
// Registers the damage components for data files.
void registerDamageTypes();
}
