/*
 * Carries out one task of the guide's talk: sends the agent to the destination while the vantage
 * camera shows it, then types the speech into the guide's label as a routine. The walk and the
 * speech don't wait for each other here, so their order is up to the caller. finishedSpeech is the
 * signal back: false once the routine starts, true after the typed line has had its reading time.
 */
#include "game/guidance/ceo_task.hpp"

#include <algorithm>

#include "engine/core/field_codec.hpp"
#include "engine/nav/nav_mesh_agent.hpp"
#include "engine/ui/text.hpp"
#include "game/core/camera/vantage_controller.hpp"
#include "game/guidance/ceo.hpp"

namespace game {

CeoTask::CeoTask(std::string speechText, engine::GameObject* destinationObject, bool follow, bool show)
    : speech(std::move(speechText)), destination(destinationObject), playerFollow(follow) {
  (void)show;  // the first form leaves showDestination as it is
}

// The type of the fourth argument picks the constructor: 2.0f comes here, true goes to the form
// above, and a plain 2 or 2.0 is ambiguous and does not compile.
CeoTask::CeoTask(std::string speechText, engine::GameObject* destinationObject, bool follow,
                 float showDestinationDuration)
    : speech(std::move(speechText)),
      destination(destinationObject),
      playerFollow(follow),
      showDestination(true),
      showDuration(showDestinationDuration) {}

void CeoTask::GoToDestination(engine::NavMeshAgent& agent) {
  engine::GameObject* target = destination.Get();
  if (!target) return;  // nowhere to go: the guide talks where it stands
  agent.SetDestination(target->transform().position());
  if (VantageController* vantage = VantageController::Instance())
    vantage->ShowPlace(target->transform(), showDuration);
}

engine::Routine CeoTask::SpeechCoroutine(CEO& ceo) {
  finishedSpeech = false;
  // The label is looked up again through its Ref on each write, because it may be gone after a
  // wait.
  engine::Ref<engine::Text> label = ceo.text;
  auto Show = [&label](const std::string& s) {
    if (engine::Text* t = label.Get()) t->SetText(s);
  };
  Show("");
  // A copy, so a change to the guide's stats while a line is typed takes effect from the next
  // line.
  const CEO::Stats stats = ceo.stats;
  co_await engine::WaitForSeconds{stats.delayBeforeSpeech};
  if (stats.typingSpeed > 0) {
    // typingSpeed is in characters per second: 20 gives a wait of 0.05 s before each one.
    const double perCharacter = 1.0 / stats.typingSpeed;
    std::string buffer;
    for (size_t i = 0; i < speech.size();) {
      co_await engine::WaitForSeconds{perCharacter};
      // One character at a time, a UTF-8 sequence being one character.
      size_t next = i + 1;
      while (next < speech.size() && (static_cast<unsigned char>(speech[next]) & 0xC0) == 0x80) ++next;
      // A two-byte letter is added whole, so the label never gets half a character.
      buffer.append(speech, i, next - i);
      i = next;
      Show(buffer);
    }
  } else {
    Show(speech);
  }
  // Typed at any speed, the line stays until it can have been read.
  co_await engine::WaitForSeconds{std::max(stats.delayAfterSpeech, CEO::ReadTime(stats, speech))};
  finishedSpeech = true;
}

void RegisterCeoTaskType() {
  engine::RegisterRecord<CeoTask>("CeoTask")
      .Field("speech", &CeoTask::speech)
      .Field("destination", &CeoTask::destination)
      .Field("playerFollow", &CeoTask::playerFollow)
      .Field("showDestination", &CeoTask::showDestination)
      .Field("showDuration", &CeoTask::showDuration)
      .Field("finishedSpeech", &CeoTask::finishedSpeech);
}

}  // namespace game
