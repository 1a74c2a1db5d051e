// In a browser, what the page's own script may ask of the running game: values by path, as a
// script's read and set steps name them, and the frame count. The page test drives the game
// through touches only and checks what those did with these; a tester can call them from the
// browser's console (Module.ccall('engine_read', 'string', ['string'], ['Player.position'])).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "engine/core/field_codec.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace engine {
namespace {

// "Salon/Chair:Skami.stats.level" (a component's field) or "Player.position" (an object's).
struct PageTarget {
  GameObject* object = nullptr;
  Component* component = nullptr;
  std::string member;
  std::string error;
};

PageTarget Resolve(const std::string& text) {
  PageTarget t;
  World* world = World::Current();
  if (!world) {
    t.error = "no world";
    return t;
  }
  const size_t colon = text.rfind(':');
  std::string object, type;
  if (colon != std::string::npos) {
    object = text.substr(0, colon);
    const size_t dot = text.find('.', colon);
    type = text.substr(colon + 1, dot == std::string::npos ? std::string::npos : dot - colon - 1);
    t.member = dot == std::string::npos ? "" : text.substr(dot + 1);
  } else {
    const size_t dot = text.rfind('.');
    object = text.substr(0, dot);
    t.member = dot == std::string::npos ? "" : text.substr(dot + 1);
  }
  t.object = world->Find(object);
  if (!t.object) {
    t.error = text + ": no object '" + object + "'";
    return t;
  }
  if (type.empty()) return t;
  for (const auto& c : t.object->components()) {
    const TypeInfo* info = Registry::TypeOf(*c);
    if (info && info->name == type) t.component = c.get();
  }
  if (!t.component) t.error = text + ": object '" + object + "' has no component " + type;
  return t;
}

std::string Answer(const Json& value) { return Json{{"value", value}}.dump(); }
std::string Problem(const std::string& why) { return Json{{"error", why}}.dump(); }

}  // namespace
}  // namespace engine

// Both answer a JSON object: {"value": ...} or {"error": "..."}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* engine_read(const char* target) {
  using namespace engine;
  static std::string out;
  PageTarget t = Resolve(target ? target : "");
  if (!t.error.empty()) return (out = Problem(t.error)).c_str();
  try {
    if (!t.component) {
      const Vec3 p = t.object->transform().position();
      out =
          t.member == "active" ? Answer(t.object->activeInHierarchy()) : Answer(Json::array({p.x, p.y, p.z}));
    } else {
      out = Answer(ReadField(*t.component, t.member));
    }
  } catch (const LoadError& e) {
    out = Problem(e.what());
  }
  return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* engine_write(const char* target, const char* json) {
  using namespace engine;
  static std::string out;
  PageTarget t = Resolve(target ? target : "");
  if (t.error.empty() && !t.component) t.error = std::string(target) + ": name a component's field";
  if (!t.error.empty()) return (out = Problem(t.error)).c_str();
  const Json value = Json::parse(json ? json : "", nullptr, false);
  if (value.is_discarded()) return (out = Problem(std::string(target) + ": the value is not JSON")).c_str();
  LoadContext ctx;
  ctx.file = "page";
  ctx.world = World::Current();
  ctx.resolveNow = true;
  ctx.Push("value");
  try {
    WriteField(*t.component, t.member, value, ctx);
    out = Answer(value);
  } catch (const LoadError& e) {
    out = Problem(e.what());
  }
  return out.c_str();
}

// A focus loss and its return, delivered in the next frame: the game saves as it does when the
// player leaves. The page makes one every few seconds, since a reload or a closed tab gives the
// save no time to reach lasting storage.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_save_point() {
  if (engine::World* world = engine::World::Current()) {
    world->PostFocus(false);
    world->PostFocus(true);
  }
}

extern "C" EMSCRIPTEN_KEEPALIVE double engine_frame_count() {
  engine::World* world = engine::World::Current();
  return world ? static_cast<double>(world->time.frameCount) : 0.0;
}
#endif
