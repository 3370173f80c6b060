/*
 * Reads a rectangle from JSON, given as four numbers or as an object keyed by side. The target is
 * written only when every number given is valid; otherwise it keeps its old value and the context
 * gets an error.
 */
#include "engine/ui/rect.h"

namespace engine {

void FieldTraits<Rect>::read(Rect& v, const Json& j, ReadContext& ctx) {
    auto number = [&](const Json& x, float& out) {
        if (!x.is_number()) return false;
        out = x.get<float>();
        return true;
    };
    // Starting from the current value lets an object name only some keys: one holding just "width"
    // keeps x, y and height.
    Rect r = v;
    if (j.is_array() && j.size() == 4) {
        if (number(j[0], r.min.x) && number(j[1], r.min.y) && number(j[2], r.size.x) && number(j[3], r.size.y)) {
            v = r;
            return;
        }
    } else if (j.is_object()) {
        bool ok = true;
        const char* keys[4] = {"x", "y", "width", "height"};
        float* slots[4] = {&r.min.x, &r.min.y, &r.size.x, &r.size.y};
        for (int i = 0; i < 4; ++i)
            if (auto it = j.find(keys[i]); it != j.end()) ok = number(*it, *slots[i]) && ok;
        if (ok) {
            v = r;
            return;
        }
    }
    ctx.error(std::string("expected a rectangle [x, y, width, height], got ") + jsonTypeName(j));
}

}  // namespace engine
