#pragma once
// What an autoplay run shows while it plays: in a terminal one line rewritten in place (money,
// customers served, sites built, the bot's goal) and a summary at the end; into a file or a pipe
// one line a simulated minute, which a log keeps readable; or, when asked (SetLineEvery), a line
// every so many simulated seconds with the time to a tenth, for a watcher that must know how far
// the run got (a test that kills it).
#include <cstdio>

#include "app/run_ledger.hpp"
#include "engine/core/world.hpp"
#include "game/autoplay/autoplay_bot.hpp"

namespace app {

class AutoplayProgress final : public engine::WorldService {
 public:
  explicit AutoplayProgress(engine::World& world) : WorldService(world) {}
  uint32_t Phases() const override { return engine::PhaseBit(engine::FramePhase::EndOfFrame); }
  // After the ledger and the bot (rank 0): prints what both made of the frame.
  int Order() const override { return 10; }
  void OnPhase(engine::FramePhase phase) override;

  // `terminal`: rewrite one line in place instead of printing a line a minute.
  void Attach(RunLedger& ledger, const game::AutoplayBot& bot, std::FILE* out, bool terminal);
  void PrintSummary();
  // A line every `seconds` of simulated time instead (0 or less: the default above).
  void SetLineEvery(double seconds) { lineEvery_ = seconds; }

  static constexpr double kRefreshSeconds = 0.5;  // simulated

 private:
  void PrintLine(const TimelinePoint& p, bool inPlace);

  RunLedger* ledger_ = nullptr;
  const game::AutoplayBot* bot_ = nullptr;
  std::FILE* out_ = nullptr;
  bool terminal_ = false;
  bool lineOpen_ = false;
  double nextRefresh_ = 0;
  double lineEvery_ = 0;
};

}  // namespace app
