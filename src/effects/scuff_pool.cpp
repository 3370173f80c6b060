/*
 * Hands out wall marks from one list per template. Take prefers a hidden mark, then a new clone
 * under the shared root, and at the cap the mark at the front. Whichever it picks goes to the
 * back, and that keeps each list ordered by last use.
 */
#include "effects/scuff_pool.h"

#include <algorithm>

#include "engine/core/scene_object.h"

namespace effects {

ScuffDecal* ScuffPool::Take(const engine::SceneObject& source, int cap) {
    if (!source.getComponent<ScuffDecal>()) return nullptr;
    auto& list = marks_[&source];
    // Marks destroyed elsewhere leave empty handles. Removing them frees their places under the
    // cap and lets the search below dereference each handle.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return !h; }), list.end());
    ScuffDecal* mark = nullptr;
    auto hidden = std::find_if(list.begin(), list.end(), [](const auto& h) { return !h->Showing(); });
    if (hidden != list.end()) {
        mark = hidden->get();
        list.erase(hidden);
    } else if (static_cast<int>(list.size()) < std::max(cap, 1)) {
        if (!root_) root_ = engine::Handle<engine::SceneObject>(scene_->createObject("Scuff marks"));
        engine::SceneObject* copy = scene_->clone(source, root_.get());
        mark = copy ? copy->getComponent<ScuffDecal>() : nullptr;
        if (!mark) return nullptr;
    } else {
        // The cap counts as at least 1, so the list cannot be empty here.
        mark = list.front().get();
        list.pop_front();
    }
    list.emplace_back(mark);
    return mark;
}

int ScuffPool::Count(const engine::SceneObject& source) const {
    auto it = marks_.find(&source);
    if (it == marks_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const auto& h) { return static_cast<bool>(h); }));
}

int ScuffPool::Showing(const engine::SceneObject& source) const {
    auto it = marks_.find(&source);
    if (it == marks_.end()) return 0;
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(), [](const auto& h) { return h && h->Showing(); }));
}

}  // namespace effects
