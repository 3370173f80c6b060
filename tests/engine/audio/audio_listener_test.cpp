// The ear of the mix: in split screen player 1's listener is heard through,
// and the other takes over only when it goes.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/audio/audio_listener.h"

using engine::AudioListener;

TEST(AudioListeners, TheFirstSwitchedOnIsTheEarUntilItGoes) {
    engine::Runtime runtime;
    engine::SceneObject* car2 = runtime.scene().createObject("Car2");  // earlier in the scene
    engine::SceneObject* car1 = runtime.scene().createObject("Car1");
    auto* second = car2->addComponent<AudioListener>();
    second->setEnabled(false);
    auto* first = car1->addComponent<AudioListener>();
    second->setEnabled(true);
    runtime.frame(0.02f);
    EXPECT_EQ(AudioListener::active(), first) << "player 1's, enabled first, not the one earlier in the scene";
    first->setEnabled(false);
    runtime.frame(0.02f);
    EXPECT_EQ(AudioListener::active(), second);
    second->setEnabled(false);
    EXPECT_EQ(AudioListener::active(), nullptr);
}
