#pragma once
// Checked handles.
//
// Guarantee: a reference the game keeps to a scene object, a component or an asset reads as none
// once its target is destroyed, even if the memory is reused by a new object.
// Assumption: objects are created and destroyed on the main thread only.
// Algorithm: every `Object` takes a slot in one process-wide table; the slot's generation is bumped
// when the object dies, and a `Ref` remembers the generation it was made with.
// Data: a SlotPool of object pointers; a Ref is a pointer and two ints.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/assert.hpp"
#include "engine/core/slot_pool.hpp"

namespace engine {

class Object;

using ObjectId = SlotIdOf<Object>;

class ObjectTable {
 public:
  static ObjectId Acquire(Object* object) { return Table().Acquire(object); }
  static void Release(ObjectId id) {
    if (Table().Release(id)) ++releases_;
  }
  static Object* Resolve(ObjectId id) {
    Object* const* object = Table().Get(id);
    return object ? *object : nullptr;
  }
  static size_t LiveCount() { return Table().liveCount(); }
  // Goes up whenever an object dies. While it stays the same, every id that resolved still does,
  // so a system walking thousands of ids a frame can skip looking them up again.
  static uint64_t ReleaseCount() { return releases_; }

 private:
  inline static uint64_t releases_ = 0;
  // Never destroyed: objects held by other statics (the asset cache) die after ordinary statics.
  static SlotPool<Object*, ObjectId>& Table() {
    static auto* table = new SlotPool<Object*, ObjectId>();
    return *table;
  }
};

// Base of everything a Ref can point at.
class Object {
 public:
  Object() : id_(ObjectTable::Acquire(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { ObjectTable::Release(id_); }
  ObjectId objectId() const { return id_; }

 private:
  ObjectId id_;
};

// A checked handle. `T` may be an interface implemented by an Object-derived class.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
  Ref(U* target) {
    Reset(target);
  }
  template <class U>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  template <class U>
  void Reset(U* target) {
    ptr_ = target;
    if (target) {
      const Object* o = dynamic_cast<const Object*>(target);
      id_ = o ? o->objectId() : ObjectId{};
      if (!o) ptr_ = nullptr;
    } else {
      id_ = {};
    }
  }

  T* Get() const { return ObjectTable::Resolve(id_) ? ptr_ : nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  template <class U>
  bool operator==(const U* other) const {
    return Get() == other;
  }
  ObjectId objectId() const { return id_; }
  // The Object behind the handle, for cloning and inspection.
  Object* AsObject() const { return ObjectTable::Resolve(id_); }

 private:
  T* Checked() const {
    T* target = Get();
    ENGINE_ASSERT(target != nullptr,
                  "a Ref to a destroyed (or never set) target was dereferenced; test it first: if (ref) ...");
    return target;
  }

  T* ptr_ = nullptr;
  ObjectId id_{};
};

}  // namespace engine
