#pragma once
namespace foundation {
// Registers the settings asset types for data files.
void registerFoundationTypes();
}
