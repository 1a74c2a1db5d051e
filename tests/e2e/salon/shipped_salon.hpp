#pragma once
// The shipped salon scene loaded in-process for a returning player (the tutorial done, so the
// guide's first talk does not take the player's movement), with the screen size the camera and
// the pointer work in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/input/input.hpp"
#include "game/player/player.hpp"
#include "tests/support/returning_player.hpp"
#include "tests/support/test_world.hpp"

namespace e2e {

inline std::string ReadSalon() {
  std::ifstream in(testing_support::AssetsFolder() + "/scenes/salon.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShippedSalon : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MarkTutorialDone(tw.store());
    tw.LoadScene(ReadSalon());
    input().SetScreenSize({1280, 720});
    tw.Step(2);
    player = game::Player::Instance();
    ASSERT_NE(player, nullptr);
  }
  engine::Input& input() { return tw->Service<engine::Input>(); }

  testing_support::TestWorld tw;
  game::Player* player = nullptr;
};

}  // namespace e2e
