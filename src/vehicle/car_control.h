#pragma once
// The interface of every driver: the player's input or an AI. A driver makes
// itself the car's CarControl; the car reads these values at each fixed step.

namespace vehicle {

class ICarControl {
public:
    virtual ~ICarControl() = default;
    virtual float Acceleration() const = 0;  // accelerator 0..1
    virtual float BrakeReverse() const = 0;  // brake, and reverse with the automatic gearbox, 0..1
    virtual float Horizontal() const = 0;    // steering -1..1, positive steers right
    virtual bool HandBrake() const = 0;
    virtual bool Boost() const = 0;
    // True for drivers that steer the car along a route of their own (race and
    // drift drivers). A player's driver bound to such a car leaves it to them and
    // only rides along with the camera.
    virtual bool IsPositioningDriver() const { return false; }
};

}  // namespace vehicle
