/*
 * Prints how an autoplay run is going, from the ledger's current numbers and the bot's goal. A set
 * line interval wins over the terminal's rewritten line, and both are driven by OnPhase; with
 * neither, the ledger's minute callback prints instead. SetLineEvery has to come before Attach,
 * which reads the interval to decide whether to hook that callback.
 */
#include "app/autoplay_progress.hpp"

#include <cmath>

namespace app {

void AutoplayProgress::Attach(RunLedger& ledger, const game::AutoplayBot& bot, std::FILE* out,
                              bool terminal) {
  ledger_ = &ledger;
  bot_ = &bot;
  out_ = out;
  terminal_ = terminal;
  if (!terminal_ && lineEvery_ <= 0)
    ledger.onMinute = [this](const TimelinePoint& p) { PrintLine(p, false); };
}

void AutoplayProgress::PrintLine(const TimelinePoint& p, bool inPlace) {
  const int minute = static_cast<int>(p.minute);
  const double second = (p.minute - minute) * 60.0;
  // Back to the line's start and erase it, or a shorter text would leave the tail of a longer one.
  if (inPlace) std::fputs("\r\033[K", out_);
  // Cut to the tenth, not rounded: 59.97 s prints as 59.9, where rounding would show 60.0 within
  // the same minute.
  if (lineEvery_ > 0)
    std::fprintf(out_, "autoplay %02d:%04.1f", minute, std::floor(second * 10.0) / 10.0);
  else
    std::fprintf(out_, "autoplay %02d:%02d", minute, static_cast<int>(second));
  std::fprintf(out_, "  money %lld  served %d  sites %d  levels %d  %s", p.balance, p.served, p.sitesBuilt,
               p.upgradeLevels, game::AutoplayBot::GoalName(bot_->goal()));
  if (!inPlace) std::fputc('\n', out_);
  std::fflush(out_);
  lineOpen_ = inPlace;
}

void AutoplayProgress::OnPhase(engine::FramePhase) {
  if (!ledger_ || !ledger_->started()) return;
  if (lineEvery_ > 0) {
    const double now = ledger_->minutes() * 60.0;
    // The small tolerance keeps rounding in the summed time from delaying a line by a frame.
    if (now + 1e-9 < nextRefresh_) return;
    nextRefresh_ = now + lineEvery_;
    PrintLine(ledger_->Now(), false);
    return;
  }
  if (!terminal_) return;
  const double now = world().time.unscaledTime;
  if (now < nextRefresh_) return;
  nextRefresh_ = now + kRefreshSeconds;
  PrintLine(ledger_->Now(), true);
}

void AutoplayProgress::PrintSummary() {
  if (!ledger_ || !out_) return;
  // Ends the line rewritten in place, so the summary starts on its own.
  if (lineOpen_) std::fputc('\n', out_);
  lineOpen_ = false;
  const TimelinePoint p = ledger_->Now();
  const game::AutoplayBot::Tally& t = bot_->tally();
  std::fprintf(
      out_,
      "autoplay summary: %.1f simulated minutes, balance %lld (start %lld, earned %lld, on sites %lld, on "
      "upgrades %lld), %d customers served (seated: %d wash, %d haircut, %d manicure), %d sites built, "
      "%d upgrade levels\n",
      p.minute, p.balance, ledger_->start(), ledger_->earned(), ledger_->SpentOnSites(),
      ledger_->SpentOnUpgrades(), p.served, t.seated[0], t.seated[1], t.seated[2], p.sitesBuilt,
      p.upgradeLevels);
  std::fflush(out_);
}

}  // namespace app
