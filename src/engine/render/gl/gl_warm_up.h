#pragma once
// A frame that uses every kind of draw the renderer makes (surfaces single and
// instanced, laid in world space or by UVs, see-through ones, shadows, sky,
// tyre marks, smoke and glow, widgets of each texture kind), drawn once before
// the first real frame. A software rasteriser builds machine code for each
// combination of program and state the first time it meets it, for tens to
// hundreds of milliseconds; met here, that happens during loading rather
// than in the middle of a drive when the first smoke or spark appears.

#include <memory>
#include <vector>

#include "engine/render/frame_submission.h"
#include "engine/mesh/mesh.h"
#include "engine/render/texture.h"

namespace engine::gl {

class WarmUpFrame {
public:
    // Drawn as frames of that quality level would be (shadows, detail, sky).
    explicit WarmUpFrame(const quality::Settings& level);
    const FrameSubmission& frame() const { return frame_; }

private:
    MeshPtr mesh_;
    TexturePtr surface_, image_, coverage_;
    FrameSubmission frame_;
};

}  // namespace engine::gl
