/*
 * Checks a pool that builds instances through a registered factory, hands them out placed and
 * active, and switches them off for reuse instead of destroying them. The component on each
 * instance records what it sees in its callbacks, and the fixture counts factory runs, so a test
 * can tell a reused object from a new one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pool/ObjectPool.hpp"
#include "support/EngineFixture.hpp"

namespace {

class Piece : public eng::Component {
 public:
  void Awake() override {
    ++awakes;
    wiredAtAwake = pool != nullptr;
  }
  void OnEnable() override {
    seenAtEnable = transform().position();
    rotationAtEnable = transform().rotation();
  }
  void OnDisable() override {
    ++disables;
    // Runs inside the pool's own Despawn, so this is a nested call for the same object.
    if (despawnSelf) despawnAgain = pool->Despawn(&gameObject());
  }

  eng::ObjectPool* pool = nullptr;
  int awakes = 0;
  int disables = 0;
  bool wiredAtAwake = false;
  bool despawnSelf = false;
  // Starts true so that a false afterwards proves the nested call was made and refused.
  bool despawnAgain = true;
  eng::Vec2 seenAtEnable;
  float rotationAtEnable = 0.0f;
};

class ObjectPoolTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    LoadScene([this](eng::Scene& s) {
      // Set before Register, because the factory reads this member when it wires a piece.
      pool = s.CreateObject("pool")->AddComponent<eng::ObjectPool>();
      pool->Register(
          "piece",
          [this](eng::Scene& sc) {
            ++built;
            auto* g = sc.CreateObject("piece" + std::to_string(built));
            g->AddComponent<Piece>()->pool = pool;  // wired after AddComponent, still before Awake
            return g;
          },
          2);
    });
  }
  // Needs an object with a Piece on it; there is no null check.
  static Piece& P(eng::GameObject* g) { return *g->GetComponent<Piece>(); }
  eng::ObjectPool* pool = nullptr;
  int built = 0;
};

TEST_F(ObjectPoolTest, PrewarmedInstancesWaitAsleepAndSpawnPlacesBeforeActivation) {
  EXPECT_EQ(built, 2);
  EXPECT_EQ(pool->CountAll("piece"), 2);
  EXPECT_TRUE(pool->ActiveInstances().empty());
  // The scene also holds the pool's own object, which has no Piece and is passed over.
  for (const auto& o : scene().objects()) {
    if (auto* p = o->GetComponent<Piece>()) {
      EXPECT_EQ(p->awakes, 0) << "pooled instances are not woken";
    }
  }
  eng::GameObject* g = pool->Spawn("piece", {3, 4}, 30.0f);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->name(), "piece1");
  EXPECT_TRUE(P(g).wiredAtAwake);
  EXPECT_EQ(P(g).seenAtEnable, (eng::Vec2{3, 4}));
  EXPECT_FLOAT_EQ(P(g).rotationAtEnable, 30.0f);
  pool->Despawn(g);
  // piece2 is waiting too, yet piece1 comes back: it is enabled again at the new place, but not
  // woken again.
  EXPECT_EQ(pool->Spawn("piece", {5, 6}), g);
  EXPECT_EQ(P(g).seenAtEnable, (eng::Vec2{5, 6}));
  EXPECT_EQ(P(g).awakes, 1);
  EXPECT_EQ(pool->Spawn("nothing"), nullptr);
}

TEST_F(ObjectPoolTest, ReuseTakesTheFirstPooledInstanceAndTheActiveListKeepsCreationOrder) {
  eng::GameObject* a = pool->Spawn("piece");
  eng::GameObject* b = pool->Spawn("piece");
  // Both prewarmed pieces are out, so the factory runs a third time.
  eng::GameObject* c = pool->Spawn("piece");
  EXPECT_EQ(built, 3);
  // Returned b first, then a, so getting a next shows that creation order decides, not the order
  // of return.
  pool->Despawn(b);
  pool->Despawn(a);
  EXPECT_EQ(pool->ActiveInstances("piece"), (std::vector<eng::GameObject*>{c}));
  EXPECT_EQ(pool->Spawn("piece"), a);
  EXPECT_EQ(pool->ActiveInstances(), (std::vector<eng::GameObject*>{a, c}));
  EXPECT_EQ(pool->Spawn("piece"), b);
  // The spawn order was c, a, b; the list still follows creation.
  EXPECT_EQ(pool->ActiveInstances(), (std::vector<eng::GameObject*>{a, b, c}));
  eng::GameObject* d = pool->Spawn("piece");
  EXPECT_EQ(built, 4);
  EXPECT_EQ(pool->ActiveInstances(), (std::vector<eng::GameObject*>{a, b, c, d}));
}

TEST_F(ObjectPoolTest, DespawnIsHarmlessTwiceForStrangersAndFromTheInstanceItself) {
  eng::GameObject* g = pool->Spawn("piece");
  EXPECT_TRUE(pool->Despawn(g));
  EXPECT_FALSE(pool->Despawn(g));
  EXPECT_EQ(P(g).disables, 1);

  eng::GameObject* stranger = scene().CreateObject("stranger");
  EXPECT_FALSE(pool->Despawn(stranger));
  EXPECT_TRUE(stranger->activeSelf());
  EXPECT_FALSE(pool->Despawn(nullptr));

  ASSERT_EQ(pool->Spawn("piece"), g);
  P(g).despawnSelf = true;
  EXPECT_TRUE(pool->Despawn(g));
  EXPECT_FALSE(P(g).despawnAgain);
  // One from the first despawn and one from this; the nested call added none.
  EXPECT_EQ(P(g).disables, 2);
  EXPECT_FALSE(g->activeSelf());

  eng::Weak<eng::GameObject> weak(g);
  Step(3);
  EXPECT_TRUE(weak) << "the pool never destroys its instances";
  // The stranger isn't counted, and reusing g built no third piece.
  EXPECT_EQ(pool->CountAll(), 2);
}

}  // namespace
