/*
 * Checks what World::Instantiate carries over from a template: references, values, hierarchy,
 * object flags and active state. The Pointer component holds references to objects inside and
 * outside the template, so a test can tell a remapped reference from a kept one, and it counts its
 * creation hooks. Its fields have to be registered before a template is cloned. The last test uses
 * a component that clones its own object from the creation hook, to show that such recursion comes
 * to an end.
 */
#include <gtest/gtest.h>

#include "engine/core/field_codec.hpp"
#include "engine/core/world.hpp"

using namespace engine;

namespace {

struct Pointer : Component {
  Ref<GameObject> inside;
  Ref<GameObject> outside;
  Ref<Pointer> sibling;
  int value = 0;
  std::vector<Ref<GameObject>> list;
  // Not registered as a field, so a clone counts from zero: had the template's 1 been copied, the
  // clone's own hook would make it 2.
  int creates = 0;
  void OnCreate() override { ++creates; }
};

// Several tests in this program call this, so registering the same name again has to be harmless.
void RegisterTestTypes() {
  RegisterComponent<Pointer>("Pointer")
      .Field("inside", &Pointer::inside)
      .Field("outside", &Pointer::outside)
      .Field("sibling", &Pointer::sibling)
      .Field("value", &Pointer::value)
      .Field("list", &Pointer::list);
}

}  // namespace

TEST(Clone, InternalReferencesPointIntoTheCloneAndExternalOnesStay) {
  RegisterTestTypes();
  World world;
  GameObject& outside = world.CreateObject("Outside");
  GameObject& root = world.CreateObject("Template");
  GameObject& seat = world.CreateObject("Seat", &root.transform());
  Pointer& p = root.AddComponent<Pointer>();
  Pointer& q = seat.AddComponent<Pointer>();
  p.inside = &seat;
  p.outside = &outside;
  p.sibling = &q;
  p.value = 42;
  p.list = {&seat, &outside};
  seat.transform().SetLocalPosition({0, 1, 0});

  // The rotation is the identity (w comes first), so the seat at local (0, 1, 0) must end up at
  // world (5, 1, 0).
  GameObject& copy = world.Instantiate(root, {5, 0, 0}, Quat(1, 0, 0, 0));
  auto* cp = copy.GetComponent<Pointer>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->creates, 1);  // creation hook ran inside the call
  GameObject* copySeat = &copy.transform().GetChild(0).gameObject();
  EXPECT_NE(copySeat, &seat);
  EXPECT_EQ(cp->inside.Get(), copySeat);
  EXPECT_EQ(cp->outside.Get(), &outside);
  EXPECT_EQ(cp->sibling.Get(), copySeat->GetComponent<Pointer>());
  EXPECT_EQ(cp->value, 42);
  ASSERT_EQ(cp->list.size(), 2u);
  EXPECT_EQ(cp->list[0].Get(), copySeat);
  EXPECT_EQ(cp->list[1].Get(), &outside);
  EXPECT_NEAR(copySeat->transform().position().y, 1, 1e-6);
  EXPECT_NEAR(copySeat->transform().position().x, 5, 1e-6);
  // Counts calls, not objects: the template has two objects but was cloned once.
  EXPECT_EQ(world.instantiateCount(), 1u);
}

TEST(Clone, InactiveTemplateGivesInactiveCloneWithoutCreationHooks) {
  RegisterTestTypes();
  World world;
  GameObject& root = world.CreateObject("Template");
  Pointer& p = root.AddComponent<Pointer>();
  root.SetActive(false);
  GameObject& copy = world.Instantiate(root);
  EXPECT_FALSE(copy.activeSelf());
  // The template's own hook ran before it was deactivated. The clone has never been active, so its
  // hook waits for the first activation.
  EXPECT_EQ(copy.GetComponent<Pointer>()->creates, 0);
  copy.SetActive(true);
  EXPECT_EQ(copy.GetComponent<Pointer>()->creates, 1);
  EXPECT_EQ(p.creates, 1);
}

TEST(Clone, UnderItselfOrADescendantCopiesTheSubtreeAsItWasOnce) {
  // The copy lands in a child list inside the subtree being copied; it must not be copied too.
  RegisterTestTypes();
  struct Case {
    const char* name;
    const char* parentPath;  // where the clone goes, relative to the template
  };
  const Case cases[] = {
      {"under itself", ""}, {"under its child", "Seat"}, {"under its grandchild", "Seat/Cushion"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    GameObject& root = world.CreateObject("Template");
    GameObject& seat = world.CreateObject("Seat", &root.transform());
    GameObject& cushion = world.CreateObject("Cushion", &seat.transform());
    Pointer& p = root.AddComponent<Pointer>();
    p.inside = &cushion;
    cushion.AddComponent<Pointer>();
    // An empty path stands for the template itself and is handled here without calling Find.
    Transform* parent = *c.parentPath ? root.transform().Find(c.parentPath) : &root.transform();
    ASSERT_NE(parent, nullptr);
    const size_t before = world.objectCount();
    GameObject& copy = world.Instantiate(root, parent);
    // Template, seat and cushion make three new objects; a walk that also entered the fresh copy
    // would add more.
    EXPECT_EQ(world.objectCount(), before + 3);
    EXPECT_EQ(copy.transform().parent(), parent);
    ASSERT_EQ(copy.transform().childCount(), 1);
    GameObject& copySeat = copy.transform().GetChild(0).gameObject();
    ASSERT_EQ(copySeat.transform().childCount(), 1);
    GameObject& copyCushion = copySeat.transform().GetChild(0).gameObject();
    // Under the grandchild, the original cushion has gained the copy as a child, but the copied
    // cushion must not show it.
    EXPECT_EQ(copyCushion.transform().childCount(), 0);
    EXPECT_EQ(copy.GetComponent<Pointer>()->inside.Get(), &copyCushion);
    EXPECT_EQ(copyCushion.GetComponent<Pointer>()->creates, 1);
  }
}

TEST(Clone, KeepsTheObjectFlags) {
  RegisterTestTypes();
  World world;
  GameObject& root = world.CreateObject("Floor");
  root.navigationStatic = true;
  root.surviveSceneLoads = true;
  root.tag = "Ground";
  root.layer = 3;
  GameObject& child = world.CreateObject("Tile", &root.transform());
  child.navigationStatic = true;
  GameObject& copy = world.Instantiate(root);
  EXPECT_TRUE(copy.navigationStatic);
  EXPECT_TRUE(copy.surviveSceneLoads);
  EXPECT_EQ(copy.tag, "Ground");
  EXPECT_EQ(copy.layer, 3);
  EXPECT_TRUE(copy.transform().GetChild(0).gameObject().navigationStatic);
}

namespace {
struct ClonesItself : Component {
  static inline int creates = 0;
  void OnCreate() override {
    ++creates;
    // The clone carries this same component, so its creation hook runs inside this call and nests
    // one level deeper.
    world().Instantiate(gameObject());
  }
};
}  // namespace

TEST(Clone, AnObjectThatClonesItselfAsItIsMadeEnds) {
  // Each copy's creation hook clones the copy: the chain is cut, the last copy left inactive.
  RegisterComponent<ClonesItself>("TestClonesItself");
  World world;
  // The count is static and outlives any world, so it starts again here.
  ClonesItself::creates = 0;
  world.CreateObject("Echo").AddComponent<ClonesItself>();
  EXPECT_LT(world.objectCount(), 100u);
  // Every object except the inactive last one ran its hook: a chain of 10 objects would give 9
  // creates.
  EXPECT_EQ(static_cast<size_t>(ClonesItself::creates), world.objectCount() - 1);
  size_t inactive = 0;
  // The clones have no parent, so going through the roots reaches the whole chain.
  for (Transform* r : world.roots()) inactive += r->gameObject().activeSelf() ? 0 : 1;
  EXPECT_EQ(inactive, 1u);
  world.Step();
}
