#pragma once
// A bot that plays the salon as a person would: it sees the scene (where things are, whether a
// chair is busy, how much money lies on a stack, a site's remaining price, a button's price and
// the balance) and answers only through the joystick's value and pointer presses on the screen,
// the same inputs a script's "joystick" and "pointer" steps give.
//
// Guarantees. Everything is found by component type and position, never by object name, so a
// moved station or a changed price is played without help. Each decision looks the salon over
// once, then walks the plan (kPlan in the .cpp), a table of rows {goal, condition, target} in
// priority order: the guide leading, the tutorial's target, a carried customer to a free chair,
// an item to a chair that waits for one, the desk while its line waits, the car while paid
// customers wait at its stop, a waiting customer, money on a stack, an affordable upgrade level,
// a site it can pay into. The first row whose condition holds is what it does. Steering walks a
// path over the navigation mesh and tries elsewhere when it stops making way. What the player carries is
// changed the way a player does: on the plain mat (no station above it) nearest the items for the stack that
// takes items behind a ring, on another plain mat for the customers' stack. Assumptions. One player and one
// main camera; the bot's input is given at the end of a frame and read in the next frame's Input phase.
// Algorithm. Once per scene the bot samples the navigation mesh on a 0.5 m grid (walkable where
// the nearest mesh point is the cell's own centre), then plans with A* over it on every goal
// change and every second. Every buffer keeps its capacity, so a warm frame allocates nothing.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/world.hpp"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace game {

class AI;
class AiCar;
struct BotLook;
class Cashier;
class Construction;
class DelayedStacker;
class MoneyStacker;
class Pickupable;
class Skami;
class Trigger;
class UpgradeBuilding;

class AutoplayBot final : public engine::WorldService {
 public:
  enum class Goal : uint8_t {
    Idle,
    FollowGuide,
    Tutorial,
    SeatCustomer,
    FetchItem,
    DeliverItem,
    Cashing,
    PickCustomer,
    CollectMoney,
    BuyUpgrade,
    PaySite,
    Unstick,
    SwitchStack,
    CallCar,
  };
  // Services started by the bot, by kind of chair (wash, haircut, manicure).
  struct Tally {
    std::array<int, 3> seated{};
    int levelsBought = 0;  // presses on a button that did raise a level
    int unsticks = 0;
  };

  explicit AutoplayBot(engine::World& world);
  uint32_t Phases() const override { return engine::PhaseBit(engine::FramePhase::EndOfFrame); }
  void OnPhase(engine::FramePhase phase) override;
  void OnSceneUnloaded() override;

  Goal goal() const { return goal_; }
  static const char* GoalName(Goal goal);
  const Tally& tally() const { return tally_; }

  static constexpr float kCell = 0.5f;
  static constexpr float kDecisionInterval = 0.25f;
  static constexpr float kReplanInterval = 1.0f;
  static constexpr float kStuckTime = 1.5f;    // seconds without making way
  static constexpr float kGiveUpTime = 25.0f;  // on one target before trying others
  static constexpr float kTouchTime = 1.0f;    // on a mat that has not reacted: step off, on
  static constexpr int kMinSitePayment = 60;   // or the whole remaining price, if less

 private:
  struct Target {
    Goal goal = Goal::Idle;
    engine::Vec3 point{0.0f};
    engine::ObjectId id{};  // what the goal is about, to notice a change of mind
    bool stay = false;      // standing there is the point (desk, site); else touching is
  };

  void Decide();
  Target Choose();
  // Fills `look` with what this decision sees: every search the plan's rows ask about.
  void LookAround(BotLook& look);
  void Steer();
  void PlayOffice();
  void TapAndWalkOff(engine::Vec2 at, const UpgradeBuilding& office);
  void CountSeatings();
  // Lists every construction site in sites_; returns how many of them are built.
  int FindSites();

  bool BuildGrid();
  bool Plan(engine::Vec3 from, engine::Vec3 to);
  int CellOf(engine::Vec3 p) const;
  engine::Vec3 CellCentre(int cell) const;
  int NearestWalkable(int cell) const;
  bool Blacklisted(engine::ObjectId id) const;
  float MatReach(const Target& t) const;

  void SetStick(engine::Vec2 value);

  Goal goal_ = Goal::Idle;
  Target target_;
  Tally tally_;
  double nextDecision_ = 0, nextPlan_ = 0;
  double targetSince_ = 0, arrivedSince_ = -1;
  double lastProgressTime_ = 0;
  float bestDistance_ = 1e9f;
  engine::Vec3 unstickPoint_{0.0f};
  engine::Vec3 approachFrom_{0.0f};
  int lastServed_ = 0, lastRemaining_ = 0;
  double lastRemainingTime_ = 0;
  double lastServedTime_ = 0;
  double unstickUntil_ = 0;
  int unstickTurn_ = 0;
  bool started_ = false;

  struct Banned {
    engine::ObjectId id{};
    double until = 0;
  };
  std::vector<Banned> banned_;

  // The office: a pointer pressed on a frame is released on the next.
  enum class OfficeStep : uint8_t { None, Released, Closing };
  OfficeStep officeStep_ = OfficeStep::None;
  bool pointerDown_ = false;
  bool officeSeen_ = false;     // an open office: watched every frame until it closes
  bool officeWalkOff_ = false;  // closing the office by walking away from it
  int officeCloseTries_ = 0;    // presses on the joystick that left the office open
  int officeWalkOffFrames_ = 0;
  engine::Vec2 pointerAt_{0.0f};
  int officeLevelsBefore_ = 0;
  int officeFrames_ = 0;

  // The walkable grid and the planner's buffers.
  bool gridReady_ = false, gridFailed_ = false;
  engine::Vec2 gridOrigin_{0.0f};
  int gridW_ = 0, gridH_ = 0;
  std::vector<uint8_t> walkable_;
  std::vector<float> cost_;
  std::vector<int> parent_;
  std::vector<uint8_t> closed_;
  std::vector<std::pair<float, int>> open_;
  std::vector<engine::Vec3> path_;
  size_t pathIndex_ = 0;

  // Chairs seen busy at the last look, for the tally.
  std::vector<std::pair<engine::ObjectId, bool>> chairsBusy_;
  // What the last look found, kept for their capacity.
  std::vector<Skami*> chairs_;
  std::vector<DelayedStacker*> shelves_;
  std::vector<Cashier*> desks_;
  std::vector<AI*> customers_;
  std::vector<MoneyStacker*> stacks_;
  std::vector<Construction*> sites_;
  std::vector<UpgradeBuilding*> offices_;
  std::vector<Trigger*> mats_;
  std::vector<Pickupable*> items_;
  std::vector<AiCar*> cars_;
  engine::Ref<Trigger> itemMat_;  // the mat last used to put on the stack that takes items
};

}  // namespace game
