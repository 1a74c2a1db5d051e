/*
 * Binds four panel control types to text names, pairing each string key with a pointer to a data
 * member or, through Op, to a method; the compiler checks the pointers but not the strings, so
 * renaming a member leaves its key as it was.
 */
#include "engine/ui/register_panel_controls.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/ui/panel_controls.hpp"

namespace engine {

void RegisterPanelControlTypes() {
  RegisterComponent<PanelButton>("PanelButton")
      .Field("label", &PanelButton::label)
      .Field("anchor", &PanelButton::anchor)
      .Field("size", &PanelButton::size)
      .Field("onClick", &PanelButton::onClick)
      .Op("Click", &PanelButton::Click);
  RegisterComponent<PanelText>("PanelText").Field("text", &PanelText::text).Field("color", &PanelText::color);
  RegisterComponent<ModalWindow>("ModalWindow")
      .Field("title", &ModalWindow::title)
      .Field("size", &ModalWindow::size)
      .Field("onOpenChanged", &ModalWindow::onOpenChanged)
      .Op("Open", &ModalWindow::Open)
      .Op("Close", &ModalWindow::Close);
  // currentValue and displayedValue are bound as two separate data members, and neither pointer
  // goes through SetValue, which is offered beside them as an op.
  RegisterComponent<RadialSlider>("RadialSlider")
      .Field("label", &RadialSlider::label)
      .Field("minValue", &RadialSlider::minValue)
      .Field("maxValue", &RadialSlider::maxValue)
      .Field("currentValue", &RadialSlider::currentValue)
      .Field("displayedValue", &RadialSlider::displayedValue)
      .Field("diameter", &RadialSlider::diameter)
      .Field("onValueChanged", &RadialSlider::onValueChanged)
      .Op("SetValue", &RadialSlider::SetValue)
      .Op("UpdateUI", &RadialSlider::UpdateUI);
}

}  // namespace engine
