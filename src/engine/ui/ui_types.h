#pragma once

namespace engine {
// Registers the widget components (RectTransform, Canvas, Image, Text, Button,
// Slider, Dropdown) for data files.
void registerUiTypes();
}  // namespace engine
