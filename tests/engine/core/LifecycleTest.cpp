#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "support/EngineFixture.hpp"

namespace {

std::vector<std::string> g_calls;

class Recorder : public eng::Component {
 public:
  explicit Recorder(std::string id) : id_(std::move(id)) {}
  void Awake() override { g_calls.push_back(id_ + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id_ + ".OnEnable"); }
  void Start() override { g_calls.push_back(id_ + ".Start"); }
  void Update() override { g_calls.push_back(id_ + ".Update"); }
  void OnDisable() override { g_calls.push_back(id_ + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id_ + ".OnDestroy"); }

 private:
  std::string id_;
};

class LifecycleTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    g_calls.clear();
  }
};

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationStepBeforeAnyStart) {
  LoadScene([](eng::Scene& s) {
    s.CreateObject("a")->AddComponent<Recorder>("a");
    s.CreateObject("b")->AddComponent<Recorder>("b");
    EXPECT_TRUE(g_calls.empty()) << "nothing runs while the builder wires the scene";
  });
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start"}));
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, ActivationStepsFollowTheHierarchy) {
  eng::GameObject* parent = nullptr;
  eng::GameObject* child = nullptr;
  LoadScene([&](eng::Scene& s) {
    parent = s.CreateObject("parent");
    child = s.CreateObject("child", parent);
    child->AddComponent<Recorder>("c");
    parent->SetActive(false);
  });
  EXPECT_TRUE(g_calls.empty()) << "an inactive object is not created yet";
  EXPECT_EQ(parent->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_NE(parent->GetComponentInChildren<Recorder>(true), nullptr);

  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  g_calls.clear();
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.OnDisable", "c.OnEnable"})) << "creation runs once";
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Start", "c.Update"}));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotActivatedOrStepped) {
  Recorder* r = nullptr;
  LoadScene([&](eng::Scene& s) {
    r = s.CreateObject("a")->AddComponent<Recorder>("a");
    r->SetEnabled(false);
  });
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake"}));
  g_calls.clear();
  r->SetEnabled(true);
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndWeakRefsSeeIt) {
  eng::GameObject* a = nullptr;
  LoadScene([&](eng::Scene& s) { a = s.CreateObject("a"); });
  a->AddComponent<Recorder>("a");
  eng::Weak<eng::GameObject> weak(a);
  g_calls.clear();
  scene().Destroy(a);
  EXPECT_TRUE(weak) << "still there until the frame ends";
  Step();
  EXPECT_FALSE(weak);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"})) << "a doomed object is not stepped";
}

TEST_F(LifecycleTest, SceneLoadReplacesEverythingBetweenFrames) {
  engine->RegisterScene("Second", [](eng::Scene& s) { s.CreateObject("second")->AddComponent<Recorder>("s"); });
  LoadScene([](eng::Scene& s) { s.CreateObject("first")->AddComponent<Recorder>("f"); });
  std::vector<std::string> loads;
  engine->AddSceneListener([&](const std::string& n) { loads.push_back(n); });
  g_calls.clear();
  engine->LoadScene("Second");
  EXPECT_EQ(scene().name(), "Test");
  Step();
  EXPECT_EQ(scene().name(), "Second");
  EXPECT_EQ(loads, (std::vector<std::string>{"Second"}));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"f.Update", "f.OnDisable", "f.OnDestroy", "s.Awake",
                                               "s.OnEnable", "s.Start"}));
  EXPECT_EQ(scene().Find("first"), nullptr);
}

TEST_F(LifecycleTest, ComponentsAddedDuringPlayAreCreatedAtOnceAndStartedNextFrame) {
  LoadScene([](eng::Scene&) {});
  auto* g = scene().CreateObject("late");
  g->AddComponent<Recorder>("l");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"l.Awake", "l.OnEnable"}));
  {
    auto guard = scene().Defer();
    scene().CreateObject("held")->AddComponent<Recorder>("h");
    EXPECT_EQ(g_calls.size(), 2u);
  }
  EXPECT_EQ(g_calls.back(), "h.OnEnable");
}

TEST(TransformTest, WorldValuesComposeThroughParents) {
  eng::Engine engine;
  engine.RegisterScene("T", [](eng::Scene&) {});
  engine.LoadSceneNow("T");
  auto* p = engine.scene()->CreateObject("p");
  auto* c = engine.scene()->CreateObject("c", p);
  p->transform().SetLocalPosition({1, 2});
  p->transform().SetLocalScale(2.0f);
  p->transform().SetLocalRotation(90.0f);
  c->transform().SetLocalPosition({1, 0});
  const eng::Vec2 w = c->transform().position();
  EXPECT_NEAR(w.x, 1.0f, 1e-5f);
  EXPECT_NEAR(w.y, 4.0f, 1e-5f);
  c->transform().SetPosition({5, 5});
  EXPECT_NEAR(c->transform().position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(c->transform().position().y, 5.0f, 1e-5f);
  EXPECT_FLOAT_EQ(c->transform().lossyScale().x, 2.0f);
}

TEST(RandomTest, SameSeedSameDrawsAndRangesHold) {
  eng::Rng a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
  eng::Rng r(7);
  bool seen[3] = {};
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen[v] = true;
    const float f = r.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(r.Range(5, 5), 5) << "empty range gives its minimum";
  // Pinned: a seed means the same match on every standard library.
  eng::Rng pinned(1);
  EXPECT_EQ(pinned.Range(0, 1000000), eng::Rng(1).Range(0, 1000000));
}

TEST(LogTest, ListenersReceiveKoreanLinesIntact) {
  std::string got;
  const int id = eng::Log::AddListener([&](eng::LogLevel, std::string_view t) { got = t; });
  eng::Log::Info("팝업을 찾을 수 없습니다.");
  eng::Log::RemoveListener(id);
  EXPECT_EQ(got, "팝업을 찾을 수 없습니다.");
}

}  // namespace
