#include "game/analytics/register_analytics_types.hpp"

#include "engine/core/field_codec.hpp"
#include "game/analytics/tovin_events_manager.hpp"

namespace engine {
template <>
struct EnumNames<game::TovinEventsManager::EventCategories> {
  static const std::vector<std::string>* Names() {
    static const std::vector<std::string> names{"none", "Tutorial", "Other"};
    return &names;
  }
};
}  // namespace engine

namespace game {

void RegisterAnalyticsTypes() {
  using namespace engine;
  using M = TovinEventsManager;
  // Designer calls take one argument at most: the custom events wired from the scene go out
  // under the Other category, the progression event with its level index. Each goes to the live
  // instance: after a reload the scene's own copy only stands in for it.
  RegisterComponent<M>("TovinEventsManager")
      .Field("playtimeProgressionStarted", &M::playtimeProgressionStarted)
      .Op("CallGameplayStarted",
          std::function<void(M&, const OpArg&)>([](M& m, const OpArg&) { m.Live().CallGameplayStarted(); }))
      .Op("StartPlayTimeForAnalytics", std::function<void(M&, const OpArg&)>(
                                           [](M& m, const OpArg&) { m.Live().StartPlayTimeForAnalytics(); }))
      .Op("CallProgressionEvent", std::function<void(M&, const OpArg&)>([](M& m, const OpArg& arg) {
            const int* level = std::get_if<int>(&arg);
            m.Live().CallProgressionEvent("", level ? *level : 0);
          }))
      .Op("CustomEvent", std::function<void(M&, const OpArg&)>([](M& m, const OpArg& arg) {
            const std::string* name = std::get_if<std::string>(&arg);
            m.Live().CustomEvent(name ? *name : std::string(), M::EventCategories::Other);
          }))
      .Op("CallTutorialStepStarted", std::function<void(M&, const OpArg&)>([](M& m, const OpArg& arg) {
            const std::string* name = std::get_if<std::string>(&arg);
            m.Live().CallTutorialStepStarted(name ? *name : std::string());
          }))
      .Op("CallTutorialStepCompleted", std::function<void(M&, const OpArg&)>([](M& m, const OpArg& arg) {
            const std::string* name = std::get_if<std::string>(&arg);
            m.Live().CallTutorialStepCompleted(name ? *name : std::string());
          }));
}

}  // namespace game
