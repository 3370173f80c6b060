#pragma once
// What turns a frame submission into pixels. The OpenGL backend draws; the
// null backend of headless runs and benchmarks only counts.

#include <cstdint>

#include "engine/render/frame_submission.h"

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void render(const FrameSubmission& frame) = 0;
};

class NullRenderBackend : public RenderBackend {
public:
    void render(const FrameSubmission& frame) override;
    std::uint64_t frames() const { return frames_; }
    std::uint64_t drawCalls() const { return drawCalls_; }  // over all frames and cameras

private:
    std::uint64_t frames_ = 0;
    std::uint64_t drawCalls_ = 0;
};

}  // namespace engine
