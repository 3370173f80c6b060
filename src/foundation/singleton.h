#pragma once
// A scene singleton: the first created instance of T registers and is reachable
// through T::Instance(); a later one removes itself from its object. An instance
// whose object was destroyed counts as none, so the next created one registers.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"

namespace foundation {

template <class T>
class Singleton : public engine::Component {
public:
    // When set, the singleton's object survives the loading of another scene.
    bool dontDestroyOnLoad = false;

    // The registered instance, or nullptr. Never searches the scene.
    static T* Instance() { return instance_.get(); }

    void reflect(engine::Fields& f) override { f("dontDestroyOnLoad", dontDestroyOnLoad); }
    // Others test the registration while they are created (wheels test for the
    // game controller), so it must exist before them wherever the file lists it.
    engine::CreationPriority creationPriority() const override { return engine::CreationPriority::Early; }

    // Registration. A class that overrides onCreate calls this first and stops
    // when isRegisteredInstance() is false (it is being removed).
    void onCreate() override {
        if (!instance_) {
            instance_ = engine::Handle<T>(static_cast<T*>(this));
            if (dontDestroyOnLoad) object().setSurvivesSceneLoad(true);
            AwakeSingleton();
        } else {
            // The newcomer goes; its object stays and the registration is unchanged.
            scene().destroy(*this);
        }
    }

    bool isRegisteredInstance() const { return instance_.get() == static_cast<const T*>(this); }

protected:
    virtual void AwakeSingleton() {}

private:
    inline static engine::Handle<T> instance_;
};

}  // namespace foundation
