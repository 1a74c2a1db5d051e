/*
 * Shows a text for a short time with a two-stage scale animation. PopUp cancels the routine and
 * tween of the previous call, then starts a routine that shows the text, launches the tween and
 * hides the text after a wait. The tween runs beside that wait rather than being awaited.
 */
#include "game/core/ui/max_resource_pop_up.hpp"

#include "engine/core/field_codec.hpp"
#include "engine/tween/tween.hpp"
#include "game/core/frame/core_registration.hpp"

namespace game {

void MaxResourcePopUp::PopUp() {
  StopRoutine(popUpCoroutine);
  // The previous pop's scale tweens would fight the new one; the new pop starts from zero.
  engine::Tweens::Kill(scaleTween_);
  popUpCoroutine = StartRoutine(PopUpRoutine());
}

engine::Routine MaxResourcePopUp::PopUpRoutine() {
  engine::Ref<engine::GameObject> text = textObj;
  if (!text) co_return;
  text->SetActive(true);
  engine::Transform& t = text->transform();
  t.SetLocalScale(engine::Vec3(0.0f));
  // The callback can outlive this component or the text, so it holds references and checks both.
  engine::Ref<MaxResourcePopUp> self = this;
  const float settle = popUpDuration / 3.0f;
  scaleTween_ = engine::Tweens::Scale(t, engine::Vec3(1.2f), popUpDuration * 2.0f / 3.0f)
                    .OnComplete([self, text, settle] {
                      MaxResourcePopUp* me = self.Get();
                      engine::GameObject* obj = text.Get();
                      if (!me || !obj) return;
                      // Stored in the same handle, so a new PopUp can kill the animation in either
                      // stage.
                      me->scaleTween_ = engine::Tweens::Scale(obj->transform(), engine::Vec3(1.0f), settle);
                    });
  // With the defaults the text hides after 1.5 - 0.5 = 1 second.
  co_await engine::WaitForSeconds{textDuration - popUpDuration};
  if (engine::GameObject* obj = text.Get()) obj->SetActive(false);
}

void RegisterMaxResourcePopUpType() {
  engine::RegisterComponent<MaxResourcePopUp>("MaxResourcePopUp")
      .Field("textObj", &MaxResourcePopUp::textObj)
      .Field("popUpDuration", &MaxResourcePopUp::popUpDuration)
      .Field("textDuration", &MaxResourcePopUp::textDuration)
      .Op("PopUp", &MaxResourcePopUp::PopUp);
}

}  // namespace game
