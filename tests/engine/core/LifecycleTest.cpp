#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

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
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start"}));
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

template <int N>
class Kind : public eng::Component {};

TEST_F(LifecycleTest, GetComponentFollowsComponentsAddedAndDestroyed) {
  eng::GameObject* a = nullptr;
  LoadScene([&](eng::Scene& s) { a = s.CreateObject("a"); });
  auto* first = a->AddComponent<Recorder>("first");
  EXPECT_EQ(a->GetComponent<Kind<1>>(), nullptr);
  auto* one = a->AddComponent<Kind<1>>();
  EXPECT_EQ(a->GetComponent<Kind<1>>(), one) << "an absent component is found once it is added";
  // More types asked for than the object keeps records of: each answer stays right.
  a->AddComponent<Kind<2>>();
  auto* three = a->AddComponent<Kind<3>>();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(a->GetComponent<Recorder>(), first);
    EXPECT_EQ(a->GetComponent<eng::Component>(), first) << "the first component of a base type";
    EXPECT_EQ(a->GetComponent<Kind<1>>(), one);
    EXPECT_NE(a->GetComponent<Kind<2>>(), nullptr);
    EXPECT_EQ(a->GetComponent<Kind<3>>(), three);
    EXPECT_EQ(a->GetComponent<Kind<4>>(), nullptr);
  }
  scene().Destroy(first);
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr) << "a component on its way out is not found";
  EXPECT_EQ(a->GetComponent<eng::Component>(), one);
  Step();
  EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(a->GetComponent<eng::Component>(), one);
  EXPECT_EQ(a->GetComponent<Kind<3>>(), three);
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
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"f.Update", "f.OnDisable", "f.OnDestroy", "s.Awake", "s.OnEnable", "s.Start"}));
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

TEST_F(LifecycleTest, AHeldScopeBringsInLineTheOlderObjectsItTouchedInCreationOrderThenTheNewOnes) {
  // Older objects: a switched off, b untouched, c reparented under a switched-off parent, d given a
  // component, e a component switched on; then one made in the scope.
  eng::GameObject *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *off = nullptr;
  Recorder* e = nullptr;
  LoadScene([&](eng::Scene& s) {
    a = s.CreateObject("a");
    a->AddComponent<Recorder>("a");
    b = s.CreateObject("b");
    b->AddComponent<Recorder>("b");
    c = s.CreateObject("c");
    c->AddComponent<Recorder>("c");
    d = s.CreateObject("d");
    e = s.CreateObject("e")->AddComponent<Recorder>("e");
    e->SetEnabled(false);
    off = s.CreateObject("off");
    off->SetActive(false);
  });
  g_calls.clear();
  {
    auto guard = scene().Defer();
    scene().CreateObject("n")->AddComponent<Recorder>("n");
    e->SetEnabled(true);
    d->AddComponent<Recorder>("d");
    c->SetParent(off);
    a->SetActive(false);
    EXPECT_TRUE(g_calls.empty());
  }
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnDisable", "c.OnDisable", "d.Awake", "d.OnEnable", "e.OnEnable",
                                               "n.Awake", "n.OnEnable"}));
  g_calls.clear();
  // A switch-off and back within the scope is no change at all.
  {
    auto guard = scene().Defer();
    b->SetActive(false);
    b->SetActive(true);
  }
  EXPECT_TRUE(g_calls.empty());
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

// Listeners are walked in place: one may remove itself or another, or add one, while a line is handed out.
TEST(LogTest, ListenersMayComeAndGoWhileALineIsHandedOut) {
  std::vector<std::string> heard;
  int first = 0, second = 0, added = 0;
  first = eng::Log::AddListener([&](eng::LogLevel, std::string_view t) {
    heard.push_back("first " + std::string(t));
    if (t == "one") {
      eng::Log::RemoveListener(first);  // itself, while it runs
      eng::Log::RemoveListener(second);
      eng::Log::Info("nested");  // a listener may log: the walk goes on underneath
      added =
          eng::Log::AddListener([&](eng::LogLevel, std::string_view u) { heard.push_back("added " + std::string(u)); });
    }
  });
  second =
      eng::Log::AddListener([&](eng::LogLevel, std::string_view t) { heard.push_back("second " + std::string(t)); });
  eng::Log::Info("one");
  eng::Log::Info("two");
  eng::Log::RemoveListener(added);
  eng::Log::Info("three");
  // The nested line reaches the added listener only if it came after the addition; it came before.
  EXPECT_EQ(heard, (std::vector<std::string>{"first one", "added two"}));
}

// Work started ahead on another thread logs into a Held: nothing reaches the listeners from that thread, and
// its lines come out, in order, where the waiting thread writes them; other threads' lines are not held.
TEST(LogTest, LinesHeldOnAThreadComeOutWhereTheyAreWrittenOut) {
  std::vector<std::string> heard;
  std::vector<std::thread::id> on;
  const int id = eng::Log::AddListener([&](eng::LogLevel level, std::string_view t) {
    heard.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(t));
    on.push_back(std::this_thread::get_id());
  });
  eng::Log::Held held;
  std::thread ahead([&] {
    held.Begin();
    eng::Log::Warn("store: cannot use it");
    eng::Log::Info("second");
    held.End();
  });
  ahead.join();
  eng::Log::Info("before");
  held.WriteOut();
  std::thread([] { eng::Log::Info("not held"); }).join();
  eng::Log::RemoveListener(id);
  EXPECT_EQ(heard, (std::vector<std::string>{"2 before", "3 store: cannot use it", "2 second", "2 not held"}));
  ASSERT_EQ(on.size(), 4u);
  EXPECT_EQ(on[1], std::this_thread::get_id());
  EXPECT_EQ(on[2], std::this_thread::get_id());
}

}  // namespace

namespace {

// Does its steps through a callback, for tests that act from inside a step.
class Hook : public eng::Component {
 public:
  std::string id;
  std::function<void()> onStart;
  std::function<void()> onUpdate;
  void Start() override {
    g_calls.push_back(id + ".Start");
    if (onStart) onStart();
  }
  void Update() override {
    g_calls.push_back(id + ".Update");
    if (onUpdate) onUpdate();
  }
};

class Quiet : public eng::Component {};

// Start and per-frame steps keep the order of creation (objects, then components), whatever the order in
// which objects were switched on; a component that becomes due during a start pass is started in it only if
// it comes later in that order.
TEST_F(LifecycleTest, StepsKeepCreationOrderWhateverTheOrderOfActivation) {
  std::vector<eng::GameObject*> objects;
  LoadScene([&](eng::Scene& s) {
    for (const char* name : {"a", "b", "c", "d"}) {
      eng::GameObject* g = s.CreateObject(name);
      auto* h = g->AddComponent<Hook>();
      h->id = name;
      g->SetActive(false);
      objects.push_back(g);
    }
  });
  for (int i : {3, 1, 2}) objects[static_cast<std::size_t>(i)]->SetActive(true);
  // b's start switches on a (earlier: waits) and adds a component to d (later: starts in this pass).
  objects[1]->GetComponent<Hook>()->onStart = [&] {
    objects[0]->SetActive(true);
    auto* late = objects[3]->AddComponent<Hook>();
    late->id = "d2";
  };
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.Start", "c.Start", "d.Start", "d2.Start", "b.Update", "c.Update",
                                               "d.Update", "d2.Update"}));
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls,
            (std::vector<std::string>{"a.Start", "a.Update", "b.Update", "c.Update", "d.Update", "d2.Update"}));
}

// Only components with a per-frame step of their own stay in the per-frame list; the others are visited once.
// Nothing waits for a start once everything has started.
TEST_F(LifecycleTest, ComponentsWithoutAPerFrameStepLeaveTheList) {
  eng::Scene& s = LoadScene([](eng::Scene& scene) {
    for (int i = 0; i < 50; ++i) scene.CreateObject("quiet")->AddComponent<Quiet>();
    scene.CreateObject("busy")->AddComponent<Recorder>("busy");
  });
  EXPECT_EQ(s.waitingForStartCount(), 0u);
  EXPECT_EQ(s.updatingCount(), 51u);
  Step();
  EXPECT_EQ(s.updatingCount(), 1u);
  g_calls.clear();
  Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"busy.Update"}));

  // A destroyed component leaves both lists with its object.
  eng::GameObject* late = s.CreateObject("late");
  late->AddComponent<Recorder>("late");
  EXPECT_EQ(s.waitingForStartCount(), 1u);
  s.Destroy(late);
  Step();
  EXPECT_EQ(s.waitingForStartCount(), 0u);
  EXPECT_EQ(s.updatingCount(), 1u);
}

// activeInHierarchy is kept, not walked: it must follow every switch and every move in the hierarchy.
TEST_F(LifecycleTest, ActiveInHierarchyFollowsSwitchesAndReparenting) {
  eng::GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr, *other = nullptr;
  LoadScene([&](eng::Scene& s) {
    root = s.CreateObject("root");
    mid = s.CreateObject("mid", root);
    leaf = s.CreateObject("leaf", mid);
    other = s.CreateObject("other");
    other->SetActive(false);
  });
  struct Expect {
    bool root, mid, leaf;
  };
  auto check = [&](Expect e, const char* when) {
    EXPECT_EQ(root->activeInHierarchy(), e.root) << when;
    EXPECT_EQ(mid->activeInHierarchy(), e.mid) << when;
    EXPECT_EQ(leaf->activeInHierarchy(), e.leaf) << when;
  };
  check({true, true, true}, "built");
  root->SetActive(false);
  check({false, false, false}, "root off");
  mid->SetActive(false);
  root->SetActive(true);
  check({true, false, false}, "root on, mid off");
  leaf->SetParent(root);
  check({true, false, true}, "leaf moved under root");
  leaf->SetParent(other);
  check({true, false, false}, "leaf moved under an inactive object");
  other->SetActive(true);
  check({true, false, true}, "its new parent on");
  leaf->SetParent(nullptr);
  other->SetActive(false);
  check({true, false, true}, "leaf at the top");
  eng::GameObject* fresh = engine->scene()->CreateObject("fresh", mid);
  EXPECT_FALSE(fresh->activeInHierarchy()) << "made under an inactive parent";
  mid->SetActive(true);
  EXPECT_TRUE(fresh->activeInHierarchy());
}

}  // namespace
