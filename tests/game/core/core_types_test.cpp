// Guards the game frame's registrations: every type keeps the name, the kind, the fields and the
// operations that scene files, scripts and saves already use, in their order.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/registry.hpp"
#include "game/core/camera/camera_looker.hpp"
#include "game/core/camera/vantage_controller.hpp"
#include "game/core/data/data_manager.hpp"
#include "game/core/data/general_data.hpp"
#include "game/core/data/manageable_data_attribute.hpp"
#include "game/core/data/settings.hpp"
#include "game/core/data/stats_records.hpp"
#include "game/core/debug/debugger.hpp"
#include "game/core/frame/game_manager.hpp"
#include "game/core/frame/loading_screen.hpp"
#include "game/core/frame/register_core_types.hpp"
#include "game/core/frame/splash_screen.hpp"
#include "game/core/fx/sfx_manager.hpp"
#include "game/core/fx/sound_settings.hpp"
#include "game/core/fx/typing_sound.hpp"
#include "game/core/fx/walk_vfx.hpp"
#include "game/core/numbers/custom_number.hpp"
#include "game/core/pools/object_pooler.hpp"
#include "game/core/pools/object_pooler_data.hpp"
#include "game/core/pools/particles_manager.hpp"
#include "game/core/pools/pool_records.hpp"
#include "game/core/save/save_load_handler.hpp"
#include "game/core/ui/max_resource_pop_up.hpp"
#include "game/core/ui/money_pop_up.hpp"
#include "game/core/ui/ui_manager.hpp"

namespace {

// Default stream formatting drops trailing zeros and keeps six significant digits: 5.0 becomes "5"
// and 0.25 stays "0.25". Limits that differ only beyond the sixth digit read the same in the list.
std::string Number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// "Kind Name: field field>=0<=9 | Op(arg) Op [managed]" for one registered type.
std::string Describe(std::type_index type) {
  const engine::TypeInfo* info = engine::Registry::Global().Find(type);
  // An unregistered type yields a line of its own instead of ending the run, so one failure still
  // shows the state of the other types.
  if (!info) return std::string("unregistered ") + type.name();
  // The numeric value of the kind picks the word, so the order here has to follow the enum: value
  // 1 gives "Asset".
  static const char* const kKinds[] = {"Component", "Asset", "Record"};
  std::string line = std::string(kKinds[static_cast<int>(info->kind)]) + " " + info->name + ":";
  // Fields come out in the order the registry holds them, so swapping two of them changes the
  // line. A limit is printed when it is set, whatever its value: a minimum of 0 with no maximum
  // gives "field>=0".
  for (const auto& f : info->fields)
    line += " " + f.name + (f.minimum ? ">=" + Number(*f.minimum) : "") +
            (f.maximum ? "<=" + Number(*f.maximum) : "");
  line += " |";
  for (const auto& op : info->operations) line += " " + op.name + (op.takesArgument ? "(arg)" : "");
  // The mark is looked up by the registered name, not by the C++ type.
  if (game::ManageableDataAttribute::IsMarked(info->name)) line += " [managed]";
  return line;
}

TEST(CoreTypes, RegisterUnderTheNamesAndFieldsDataAlreadyUses) {
  // Describe only reads the registry, so registration has to come before the first call.
  game::RegisterCoreTypes();
  // This order is the order of the lines in core_types.txt. A type added here needs its line at
  // the same place there; a type left out of the list is not checked.
  const std::vector<std::type_index> types = {typeid(game::ResourceManagerStats),
                                              typeid(game::PlayerMovementsStats),
                                              typeid(game::ConstructionStats),
                                              typeid(game::StackerStats),
                                              typeid(game::PickupableStats),
                                              typeid(game::ObjectPoolerPool),
                                              typeid(game::ParticleOptions),
                                              typeid(game::ParticlesManagerParticle),
                                              typeid(game::Settings),
                                              typeid(game::GeneralData),
                                              typeid(game::StaticData),
                                              typeid(game::ObjectPoolerData),
                                              typeid(game::ParticleManagerData),
                                              typeid(game::GameManager),
                                              typeid(game::SplashScreen),
                                              typeid(game::LoadingScreen),
                                              typeid(game::SaveLoadHandler),
                                              typeid(game::Debugger),
                                              typeid(game::CustomNumber),
                                              typeid(game::CameraLooker),
                                              typeid(game::VantageController),
                                              typeid(game::UiManager),
                                              typeid(game::MoneyPopUp),
                                              typeid(game::MaxResourcePopUp),
                                              typeid(game::ObjectPooler),
                                              typeid(game::ParticlesManager),
                                              typeid(game::SFXManager),
                                              typeid(game::WalkVfx),
                                              typeid(game::SoundSettings),
                                              typeid(game::TypingSound)};
  std::string actual;
  // Every type ends with a newline, the last one too, so the text file has to end with one as
  // well.
  for (std::type_index t : types) actual += Describe(t) + "\n";
  // Tests run from the source folder.
  std::ifstream in("tests/game/core/core_types.txt");
  std::stringstream expected;
  // If the file can't be opened, nothing is copied and the expected text stays empty, so a run
  // from the wrong folder fails at the comparison.
  expected << in.rdbuf();
  // A deliberate change to a name, field, limit or operation has to be made in the text file too.
  EXPECT_EQ(actual, expected.str());
}

}  // namespace
