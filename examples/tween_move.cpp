// Tweens: a transform moves to a point along an ease curve and calls back when it arrives; a
// punch swings the scale and ends exactly where it started; killing a tween stops it in place.
//
// Run: build/release/examples/example_tween_move
#include "engine/core/world.hpp"
#include "engine/tween/tween.hpp"
#include "examples/example.hpp"

int main() {
  engine::World world;
  engine::Transform& coin = world.CreateObject("Coin").transform();
  engine::Transform& door = world.CreateObject("Door").transform();

  int arrivals = 0;
  engine::Tweens::Move(coin, {0, 2, 5}, 1.0f).SetEase(engine::Ease::OutQuad).OnComplete([&] { ++arrivals; });
  engine::Tweens::PunchScale(coin, engine::Vec3(0.3f), 0.5f);
  engine::TweenHandle slide = engine::Tweens::Move(door, {4, 0, 0}, 2.0f);

  world.Advance(0.5);
  const engine::Vec3 halfway = coin.position();
  // Out-quad covers three quarters of the way in the first half of the time.
  const bool easedOut = halfway.z > 3.5f && halfway.z < 4.0f;

  slide.Kill();
  const engine::Vec3 doorAtKill = door.position();
  world.Advance(1.0);
  const bool punchBack = coin.localScale() == engine::Vec3(1.0f);

  return example::Report({
      {"an eased move is past the linear point halfway through", easedOut},
      {"the move ends exactly on its end value", coin.position() == engine::Vec3(0, 2, 5)},
      {"its completion callback runs once", arrivals == 1},
      {"a punch ends at the scale it started from", punchBack},
      {"a killed tween leaves its target where it was", door.position() == doorAtKill && !slide.IsActive()},
      {"no tween is left running", world.Service<engine::TweenSystem>().activeCount() == 0},
  });
}
