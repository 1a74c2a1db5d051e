/*
 * Gives the UI components and their enums text names. Each EnumNames specialization supplies the
 * ordered name list for one enum, and RegisterUiTypes then ties string keys to member pointers,
 * including the members that have those enum types. The specializations stand above the function
 * because C++ requires an explicit specialization to be declared before any use that would
 * instantiate the template.
 */
#include "engine/ui/register_ui_types.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

template <>
struct EnumNames<Canvas::RenderMode> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"ScreenOverlay", "CameraCanvas", "WorldSpace"};
    // The list is a function-local static, built once on the first call, so the returned pointer
    // stays valid after the function ends and callers must not free it.
    return &names;
  }
};

template <>
struct EnumNames<UiFillMethod> {
  static const std::vector<std::string>* Names() {
    // Same order as the enumerators of UiFillMethod, so a value doubles as an index: Radial360 is
    // 2 and names[2] is "Radial360". A new enumerator needs its name at the same position.
    static const std::vector<std::string> names{"None", "Horizontal", "Radial360"};
    return &names;
  }
};

template <>
struct EnumNames<UiAlignment> {
  static const std::vector<std::string>* Names() {
    // Row by row, as UiAlignment declares them. AlignmentFactors relies on the same order:
    // MiddleRight is 5, giving 5 % 3 = 2 and 5 / 3 = 1, hence factors 1.0 and 0.5.
    static const std::vector<std::string> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};
    return &names;
  }
};

template <>
struct EnumNames<Joystick::Type> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Fixed", "Floating", "Dynamic"};
    return &names;
  }
};

template <>
struct EnumNames<LayoutGroup::Direction> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"Vertical", "Horizontal"};
    return &names;
  }
};

// There is no guard here against a second call; every chain runs again, so repeating it harmlessly
// rests on RegisterComponent.
void RegisterUiTypes() {
  // The UI pass reads keepOnScreen, screenMargin and maxScreenHeight only for canvases that are
  // not in screen space, and a maxScreenHeight of 0 or less sets no limit.
  RegisterComponent<Canvas>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("keepOnScreen", &Canvas::keepOnScreen)
      .Field("screenMargin", &Canvas::screenMargin)
      .Field("maxScreenHeight", &Canvas::maxScreenHeight);

  // Only layout inputs are bound; what the pass stores back, such as screenRect_ and
  // pixelsPerUnit_, gets no key.
  RegisterComponent<UiRect>("UiRect")
      .Field("anchorMin", &UiRect::anchorMin)
      .Field("anchorMax", &UiRect::anchorMax)
      .Field("anchoredPosition", &UiRect::anchoredPosition)
      .Field("sizeDelta", &UiRect::sizeDelta)
      .Field("pivot", &UiRect::pivot)
      .Op("Stretch", &UiRect::Stretch);

  // The key "fillAmount" points at the member fillAmount_, not at SetFillAmount, which is a
  // separate op.
  RegisterComponent<Image>("Image")
      .Field("color", &Image::color)
      .Field("sprite", &Image::sprite)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("raycastTarget", &Image::raycastTarget)
      .Op("SetFillAmount", &Image::SetFillAmount);

  RegisterComponent<Text>("Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("raycastTarget", &Text::raycastTarget)
      .Op("SetText", &Text::SetText);

  RegisterComponent<Button>("Button")
      .Field("onClick", &Button::onClick)
      .Field("interactable", &Button::interactable)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Op("Click", &Button::Click);

  RegisterComponent<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Op("SetAlpha", &CanvasGroup::SetAlpha);

  RegisterComponent<Joystick>("Joystick")
      .Field("joystickType", &Joystick::joystickType)
      .Field("handleRange", &Joystick::handleRange)
      .Field("deadZone", &Joystick::deadZone)
      .Field("baseRadius", &Joystick::baseRadius)
      .Field("knobRadius", &Joystick::knobRadius)
      .Field("baseColor", &Joystick::baseColor)
      .Field("knobColor", &Joystick::knobColor)
      .Field("restPosition", &Joystick::restPosition)
      .Field("hideWhenIdle", &Joystick::hideWhenIdle)
      .Field("useKeyboard", &Joystick::useKeyboard)
      .Op("Release", &Joystick::Release);

  // childAlignment draws on the nine alignment names above, as the alignment field of Text does.
  RegisterComponent<LayoutGroup>("LayoutGroup")
      .Field("direction", &LayoutGroup::direction)
      .Field("spacing", &LayoutGroup::spacing)
      .Field("padding", &LayoutGroup::padding)
      .Field("childAlignment", &LayoutGroup::childAlignment);
}

}  // namespace engine
