/*
 * Turns key, pointer and stick input into per-frame state. Feed() and the script calls collect;
 * the Input phase then merges what they left into the held, down and up state that the queries
 * read, so answers stay fixed between phases. Keys from both sides are joined, while the pointer
 * follows one side at a time: the script from a press until its release has been seen.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

// A stick at (3, 4) has length 5 and becomes (0.6, 0.8). Vectors within the unit circle, zero
// included, pass unchanged, so nothing is divided by 0.
Vec2 ClampLength(Vec2 v) {
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

}  // namespace

Input::Input(World& world) : WorldService(world) {}

std::string Input::NormalizeKey(std::string_view name) {
  std::string key(name);
  // "w" becomes "W" while "Left" stays as it is. The cast matters because toupper is undefined for
  // negative char values.
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return key;
}

bool Input::Has(const KeySet& set, std::string_view name) {
  return std::find(set.begin(), set.end(), name) != set.end();
}

void Input::Add(KeySet& set, std::string_view name) {
  if (!Has(set, name)) set.emplace_back(name);
}

void Input::Remove(KeySet& set, std::string_view name) {
  set.erase(std::remove(set.begin(), set.end(), name), set.end());
}

void Input::Feed(const RawInput& raw) {
  feedHeld_.clear();
  for (const std::string& k : raw.keysHeld) Add(feedHeld_, NormalizeKey(k));
  // Presses and releases add up over several feeds until the next Input phase, while the held set
  // is replaced each time.
  for (const std::string& k : raw.keysPressed) Add(feedPressed_, NormalizeKey(k));
  for (const std::string& k : raw.keysReleased) Add(feedReleased_, NormalizeKey(k));
  feedPointer_ = raw.pointerPosition;
  feedPointerDown_ = raw.pointerDown;
  feedPointerPressed_ = feedPointerPressed_ || raw.pointerPressed;
  feedPointerReleased_ = feedPointerReleased_ || raw.pointerReleased;
  feedStick_ = ClampLength(raw.stick);
}

void Input::HoldKey(std::string_view name) { Add(scriptHeld_, NormalizeKey(name)); }
void Input::ReleaseKey(std::string_view name) { Remove(scriptHeld_, NormalizeKey(name)); }
void Input::TapKey(std::string_view name) { Add(scriptTaps_, NormalizeKey(name)); }

void Input::PressPointer(Vec2 position) {
  scriptPointerEngaged_ = true;
  scriptPointerDown_ = true;
  scriptPointerPressed_ = true;
  scriptPointer_ = position;
}

void Input::MovePointer(Vec2 position) {
  scriptPointer_ = position;
  if (!scriptPointerEngaged_) feedPointer_ = position;
}

void Input::ReleasePointer(std::optional<Vec2> position) {
  if (position) scriptPointer_ = *position;
  if (!scriptPointerEngaged_) return;
  scriptPointerDown_ = false;
  scriptPointerReleased_ = true;
}

void Input::OnPhase(FramePhase phase) {
  if (phase != FramePhase::Input) return;
  UpdateKeys();
  UpdatePointer();
  stick_ = feedStick_;
}

void Input::UpdateKeys() {
  // This frame's taps replace the last frame's. A tap is thus held for one frame and, unless
  // something else holds the key, counts as released in the next.
  tapsHeld_.swap(scriptTaps_);
  scriptTaps_.clear();
  // Built in a kept buffer: assigning reuses its capacity (and the short key names their own
  // storage), so a held key costs no allocation per frame.
  KeySet& now = nextHeld_;
  now = feedHeld_;
  for (const std::string& k : scriptHeld_) Add(now, k);
  for (const std::string& k : tapsHeld_) Add(now, k);

  down_.clear();
  up_.clear();
  for (const std::string& k : now)
    if (!Has(held_, k)) Add(down_, k);
  // A key pressed and released between two phases is missing from both held sets; these events
  // still report it as down and up.
  for (const std::string& k : feedPressed_) Add(down_, k);
  for (const std::string& k : held_)
    if (!Has(now, k)) Add(up_, k);
  for (const std::string& k : feedReleased_) Add(up_, k);
  held_.swap(now);
  feedPressed_.clear();
  feedReleased_.clear();
}

void Input::UpdatePointer() {
  const bool wasHeld = pointerHeld_;
  bool pressedEvent, releasedEvent;
  if (scriptPointerEngaged_) {
    pointerPosition_ = scriptPointer_;
    pointerHeld_ = scriptPointerDown_;
    pressedEvent = scriptPointerPressed_;
    releasedEvent = scriptPointerReleased_;
    // The release has been seen: the platform's pointer takes over again next frame, from where
    // the script left it until the platform reports a position of its own.
    if (!scriptPointerDown_) {
      scriptPointerEngaged_ = false;
      feedPointer_ = scriptPointer_;
    }
  } else {
    pointerPosition_ = feedPointer_;
    pointerHeld_ = feedPointerDown_;
    pressedEvent = feedPointerPressed_;
    releasedEvent = feedPointerReleased_;
  }
  // The events catch a press and release within one frame, where the held state ends as it began.
  pointerPressed_ = (pointerHeld_ && !wasHeld) || pressedEvent;
  pointerReleased_ = (!pointerHeld_ && wasHeld) || releasedEvent;
  // Both sides are cleared, so platform events that came while the script had the pointer do not
  // surface later.
  scriptPointerPressed_ = scriptPointerReleased_ = false;
  feedPointerPressed_ = feedPointerReleased_ = false;
}

bool Input::KeyDown(std::string_view name) const { return Has(down_, NormalizeKey(name)); }
bool Input::KeyHeld(std::string_view name) const { return Has(held_, NormalizeKey(name)); }
bool Input::KeyUp(std::string_view name) const { return Has(up_, NormalizeKey(name)); }

Vec2 Input::MovementAxes() const {
  auto held = [this](const char* a, const char* b) { return Has(held_, a) || Has(held_, b); };
  Vec2 keys{0.0f};
  if (held("D", "Right")) keys.x += 1.0f;
  if (held("A", "Left")) keys.x -= 1.0f;
  if (held("W", "Up")) keys.y += 1.0f;
  if (held("S", "Down")) keys.y -= 1.0f;
  // Opposite keys cancel, which lets the stick through. W and D together give about (0.71, 0.71),
  // so diagonals are no faster.
  if (keys.x != 0.0f || keys.y != 0.0f) return glm::normalize(keys);
  return stick_;
}

}  // namespace engine
