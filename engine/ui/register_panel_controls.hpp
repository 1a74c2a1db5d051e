#pragma once

namespace engine {

// PanelButton, ModalWindow and RadialSlider.
void RegisterPanelControlTypes();

}  // namespace engine
