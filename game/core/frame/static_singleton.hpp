#pragma once
// One globally reachable instance per component class. Each closed class (StaticSingleton<Player>,
// StaticSingleton<UiManager>, ...) has its own instance, held by a checked handle, so an instance
// whose scene object was destroyed reads as none.
#include "engine/core/game_object.hpp"
#include "engine/core/world.hpp"

namespace game {

template <class T>
class StaticSingleton : public engine::Component {
 public:
  static T* Instance() { return instance_.Get(); }

  void OnCreate() override { instance_ = static_cast<T*>(this); }
  void OnQuit() override {
    instance_ = nullptr;
    world().Destroy(gameObject());
  }

 protected:
  static void Register(T* self) { instance_ = self; }

 private:
  static inline engine::Ref<T> instance_;
};

template <class T>
class Singleton : public StaticSingleton<T> {
 public:
  // A second live instance removes its own object and changes nothing else.
  void OnCreate() override {
    T* current = StaticSingleton<T>::Instance();
    if (current && current != static_cast<T*>(this)) {
      this->world().Destroy(this->gameObject());
      return;
    }
    StaticSingleton<T>::Register(static_cast<T*>(this));
  }
  bool IsRegisteredInstance() const { return StaticSingleton<T>::Instance() == static_cast<const T*>(this); }
};

template <class T>
class PersistentSingleton : public Singleton<T> {
 public:
  void OnCreate() override {
    Singleton<T>::OnCreate();
    this->gameObject().surviveSceneLoads = true;
  }
};

}  // namespace game
