/*
 * Fetches the root settings asset on demand and reaches the other two through its handles, so one
 * cached handle serves all three accessors.
 */
#include "foundation/settings.h"

#include "engine/core/resources.h"

namespace foundation {

namespace {
engine::Handle<Settings> g_settings;
}

Settings* B::Settings() {
    // The type is written as foundation::Settings because inside B the plain name means this
    // function. A null asset leaves the handle empty, so the next call looks it up again.
    if (!g_settings) g_settings = engine::Handle<foundation::Settings>(engine::resources().asset<foundation::Settings>("Settings"));
    return g_settings.get();
}

GameSettings* B::GameSettings() {
    auto* s = Settings();
    return s ? s->GameSettings.get() : nullptr;
}

ResourcesSettings* B::ResourcesSettings() {
    auto* s = Settings();
    return s ? s->ResourcesSettings.get() : nullptr;
}

void B::Reset() { g_settings.reset(); }

}  // namespace foundation
