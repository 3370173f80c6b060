#pragma once
// What the density panel reads from and writes to the scene's traffic manager:
// the cars it pools, how many it should keep driving, and how many drive now.
// The manager registers itself here while it is alive (one per scene).

namespace game {

class ITrafficDensity {
public:
    virtual ~ITrafficDensity() = default;
    virtual int CarsInPool() const = 0;
    virtual int Density() const = 0;
    virtual void SetDensity(int density) = 0;
    virtual int CurrentDensity() const = 0;

    // The registered manager, or nullptr.
    static ITrafficDensity* Instance() { return instance_; }

protected:
    void Register() {
        if (!instance_) instance_ = this;
    }
    void Unregister() {
        if (instance_ == this) instance_ = nullptr;
    }

private:
    static inline ITrafficDensity* instance_ = nullptr;
};

}  // namespace game
