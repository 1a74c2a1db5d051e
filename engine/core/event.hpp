#pragma once
// Synchronous events. Handlers run in subscription order; a handler may subscribe or unsubscribe
// (itself or others) while the event is raised: new handlers wait for the next raise, removed
// ones are skipped at once. A subscription owned by a component ends when the component dies,
// so class-wide (static) events never call into a destroyed object.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  SubscriptionId Subscribe(Handler handler) { return Add(std::move(handler), ObjectId{}, false); }
  // Ends with `owner`: the handler is skipped and dropped once the owner is destroyed.
  SubscriptionId Subscribe(const Object& owner, Handler handler) {
    return Add(std::move(handler), owner.objectId(), true);
  }
  void Unsubscribe(SubscriptionId id) {
    for (auto& e : entries_)
      if (e->id == id) e->removed = true;
    if (depth_ == 0) Compact();
  }
  void Clear() {
    for (auto& e : entries_) e->removed = true;
    if (depth_ == 0) Compact();
  }
  size_t handlerCount() const {
    size_t n = 0;
    for (auto& e : entries_)
      if (!e->removed && (!e->owned || ObjectTable::Resolve(e->owner))) ++n;
    return n;
  }

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  // Handlers move with the event; a raise under way on the one moved from ends there, as if it
  // had been freed.
  Event(Event&& other) noexcept
      : entries_(std::move(other.entries_)), spare_(std::move(other.spare_)), nextId_(other.nextId_) {
    other.Orphan();
  }
  Event& operator=(Event&& other) noexcept {
    entries_ = std::move(other.entries_);
    spare_ = std::move(other.spare_);
    nextId_ = other.nextId_;
    other.Orphan();
    return *this;
  }
  ~Event() {
    if (alive_) *alive_ = false;
  }

  void Invoke(Args... args) {
    const std::shared_ptr<const bool> alive = Liveness();
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      // Entries live on the heap: a handler that subscribes may move the vector, not the entry.
      Entry* e = entries_[i].get();
      if (e->removed) continue;
      if (e->owned && !ObjectTable::Resolve(e->owner)) {
        e->removed = true;
        continue;
      }
      e->handler(args...);
      if (!*alive) return;  // the handler freed the event's owner (a click that swapped the scene)
    }
    if (--depth_ == 0) Compact();
  }
  // Goes false when the event is freed; made on the first raise, so a silent event allocates
  // nothing for it.
  std::shared_ptr<const bool> Liveness() {
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    SubscriptionId id;
    Handler handler;
    ObjectId owner;
    bool owned;
    bool removed;
  };
  SubscriptionId Add(Handler h, ObjectId owner, bool owned) {
    const SubscriptionId id = ++nextId_;
    if (spare_.empty()) {
      entries_.push_back(std::make_unique<Entry>(Entry{id, std::move(h), owner, owned, false}));
    } else {
      entries_.push_back(std::move(spare_.back()));
      spare_.pop_back();
      *entries_.back() = Entry{id, std::move(h), owner, owned, false};
    }
    return id;
  }
  void Orphan() {
    if (alive_) *alive_ = false;
    alive_.reset();
    entries_.clear();
  }
  void Compact() {
    size_t out = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i]->removed) {
        // Kept for the next subscription: something that subscribes each time it opens (a
        // panel, an office) would otherwise make and free an entry every time.
        entries_[i]->handler = nullptr;
        spare_.push_back(std::move(entries_[i]));
      } else {
        if (out != i) entries_[out] = std::move(entries_[i]);
        ++out;
      }
    }
    entries_.resize(out);
  }
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> spare_;  // removed entries, their storage kept
  SubscriptionId nextId_ = 0;
  int depth_ = 0;
  std::shared_ptr<bool> alive_;
};

}  // namespace engine
