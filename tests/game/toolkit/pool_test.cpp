/*
 * Checks object pooling and the cached resource loader. Pool tests give a manager a list of ids,
 * templates and starting sizes, then follow copies as they are handed out, freed by hand or by
 * timer, and handed out again; active state shows whether a copy is in use. Loader tests measure
 * how often a request reaches the engine, so a repeated lookup must be answered from the cache.
 * The order of set-up matters in both: pool lists are filled before the manager wakes, and asset
 * files are written before the harness starts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/resources/resources.h"
#include "game/toolkit/pool/pool_abstract_object.h"
#include "game/toolkit/pool/pool_manager.h"
#include "game/toolkit/resources/resources_manager.h"
#include "support/harness.h"

namespace tf {
namespace {

class Spark : public PoolAbstractObject {};

// The counter is captured as a pointer, so the int must outlive any use of the template.
// RecyclableObject is what lets a recycler take the copy back; an object without it is refused.
ObjectTemplate Template(const std::string& name, int* made = nullptr) {
  return [name, made](eng::Object* parent) {
    if (made) ++*made;
    auto* o = eng::Object::Create(name, parent);
    o->AddComponent<RecyclableObject>();
    o->AddComponent<Spark>();
    return o;
  };
}

struct PoolTest : ::testing::Test {
  // A manager whose pool list is set before it wakes, as the basic scene does.
  PoolManager* MakeManager(std::vector<ObjectPoolInfo> infos) {
    auto* o = eng::Object::Create("PoolManager");
    // Keeping the object inactive holds back the component's wake-up until the list is in place.
    // Activation then builds the pools, which is why the copies exist as soon as this helper
    // returns.
    o->SetActive(false);
    auto* m = o->AddComponent<PoolManager>();
    m->PoolInfos() = std::move(infos);
    o->SetActive(true);
    return m;
  }
  test::Harness h;
};

TEST_F(PoolTest, PoolGrowsWhenAllCopiesAreInUseAndHandsOutTheFirstFreeOne) {
  int made = 0;
  PoolManager* m = MakeManager({{"x", Template("x", &made), 3}});
  EXPECT_EQ(made, 3);
  eng::Object* holder = m->GetRootTransform("x");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->name(), "x");
  auto copies = m->GetRecycler("x")->GetObjectList();
  for (auto* c : copies) EXPECT_FALSE(c->gameObject()->activeSelf());

  std::vector<eng::Object*> got;
  // Three requests use up the prepared copies in list order, and the fourth makes the pool build
  // one more, taking made from 3 to 4.
  for (int i = 0; i < 4; ++i) got.push_back(m->CreateObject("x"));
  EXPECT_EQ(made, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], copies[i]->gameObject());
  for (auto* o : got) EXPECT_TRUE(o->activeSelf());

  m->FreeObject("x", got[1]);
  EXPECT_FALSE(got[1]->activeSelf());
  // The freed copy is the only idle one of the four, so it must come back without another build.
  EXPECT_EQ(m->CreateObject("x"), got[1]);
  EXPECT_EQ(made, 4);

  m->FreeAll();
  for (auto* o : got) EXPECT_FALSE(o->activeSelf());
}

TEST_F(PoolTest, UnknownIdsAndMissingTemplatesAreHarmless) {
  // A null template gives no pool at all, yet it must not stop the entries after it from being
  // built.
  PoolManager* m = MakeManager({{"broken", nullptr, 2}, {"ok", Template("ok"), 1}});
  EXPECT_FALSE(m->HasPool("broken"));
  EXPECT_EQ(m->CreateObject("broken"), nullptr);
  EXPECT_EQ(m->GetRootTransform("nope"), nullptr);
  m->FreeObject("nope", nullptr);
  m->FreeAllOfID("nope");
  auto* stray = eng::Object::Create("stray");
  EXPECT_FALSE(m->GetRecycler("ok")->FreeObject(stray));  // no RecyclableObject
  EXPECT_NE(m->CreateObject("ok"), nullptr);
}

TEST_F(PoolTest, TimedReturnHappensAfterItsTimeAndIsDroppedWhenTheManagerIsDisabled) {
  PoolManager* m = MakeManager({{"x", Template("x"), 2}});
  eng::Object* a = m->CreateObject("x", 2.f);
  h.StepSeconds(1.9);
  EXPECT_TRUE(a->activeSelf());
  h.StepSeconds(0.2);
  EXPECT_FALSE(a->activeSelf());

  eng::Object* b = m->CreateObject("x", 2.f);
  // Disabling cancels the pending return, so the copy is still active a second after its 2 s ran
  // out.
  m->SetEnabled(false);
  h.StepSeconds(3);
  EXPECT_TRUE(b->activeSelf());
}

TEST_F(PoolTest, TimedReturnLeavesACopyAloneThatWasReusedMeanwhile) {
  // A pool of one forces the second request to reuse the same object. The timer from the first use
  // would expire at 1 s, so it has to be tied to that use and not just to the object.
  PoolManager* m = MakeManager({{"x", Template("x"), 1}});
  eng::Object* a = m->CreateObject("x", 1.f);
  m->FreeObject("x", a);
  eng::Object* again = m->CreateObject("x");  // someone else's now, with no timer
  ASSERT_EQ(again, a);
  h.StepSeconds(1.5);
  EXPECT_TRUE(a->activeSelf());
}

TEST_F(PoolTest, PooledComponentsComeFromThePoolNamedAfterTheirClass) {
  PoolManager* m = MakeManager({{"Spark", Template("spark"), 1}});
  // The pool id is "Spark" while the copies are named "spark", so the match is on the class name
  // and not on the object's name.
  Spark* s = PoolAbstractObject::Create<Spark>();
  ASSERT_NE(s, nullptr);
  s->gameObject()->SetParent(nullptr);  // an effect may move it anywhere
  s->Free<Spark>();
  EXPECT_EQ(s->gameObject()->parent(), m->GetRootTransform("Spark"));
  EXPECT_FALSE(s->gameObject()->activeSelf());
  EXPECT_EQ(PoolAbstractObject::Create<Spark>(), s);
}

struct ResourcesManagerTest : ::testing::Test {
  ResourcesManagerTest() {
    std::ofstream(std::filesystem::path(assets.path()) / "Conf.json") << R"({"a": 1})";
    test::HarnessOptions o;
    o.assetDir = assets.path();
    h = std::make_unique<test::Harness>(o);
  }
  // Declared before the harness so that it is destroyed after it, keeping the asset directory in
  // place for the engine's whole life. The harness is a pointer because Conf.json has to be
  // written before it is constructed.
  test::TempDir assets;
  std::unique_ptr<test::Harness> h;
};

TEST_F(ResourcesManagerTest, LoadsOnceMissesIncludedAndRefusesAnotherKind) {
  // The count is static and may already include other loads, so the tests compare differences. Two
  // requests for the missing sprite add 1, which means the miss itself is remembered.
  int before = ResourcesManager::EngineLoadCount();
  EXPECT_EQ(ResourcesManager::Load<eng::Sprite>("Chest/Nothing"), nullptr);
  EXPECT_EQ(ResourcesManager::Load<eng::Sprite>("Chest/Nothing"), nullptr);
  EXPECT_EQ(ResourcesManager::EngineLoadCount() - before, 1);

  auto conf = ResourcesManager::Load<const nlohmann::json>("Conf");
  ASSERT_NE(conf, nullptr);
  EXPECT_EQ(conf->at("a"), 1);
  EXPECT_EQ(ResourcesManager::Load<const nlohmann::json>("Conf"), conf);
  EXPECT_EQ(ResourcesManager::Load<eng::Sprite>("Conf"), nullptr);  // cached as another kind
}

TEST_F(ResourcesManagerTest, TemplatesAreFoundOnceAndBuildCopies) {
  h->engine().Service<eng::Resources>()->RegisterTemplate("Effects/Coin", [](eng::Object* parent) {
    return eng::Object::Create("Coin", parent);
  });
  EXPECT_EQ(ResourcesManager::LoadPerfab(""), nullptr);
  EXPECT_EQ(ResourcesManager::LoadPerfab("Effects/None"), nullptr);
  // Read after the two failed lookups, so the difference of 1 covers just the pair of requests for
  // the same template.
  int before = ResourcesManager::EngineLoadCount();
  ObjectTemplate t = ResourcesManager::LoadPerfab("Effects/Coin");
  ASSERT_TRUE(t);
  ASSERT_TRUE(ResourcesManager::LoadPerfab("Effects/Coin"));
  EXPECT_EQ(ResourcesManager::EngineLoadCount() - before, 1);
  eng::Object* o = t(nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name(), "Coin");
}

}  // namespace
}  // namespace tf
