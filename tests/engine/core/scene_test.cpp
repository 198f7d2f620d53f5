/*
 * Drives scene loading through the engine's own frame step: a load or unload is asked for by name,
 * and its result is looked at after Step has run. The fixture registers three builders whose
 * objects land in the scene being built, and gives each test its own engine. Handles show whether
 * an object outlived a change, since they test false once it is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using namespace eng;

namespace {

// Looks for its partner in Awake: the whole scene must be built before anything wakes.
class Seeker : public Component {
 public:
  std::string sawPartner;
  void Awake() override {
    // The builder creates Partner after Seeker, so waking Seeker as soon as it is added would
    // leave sawPartner empty.
    if (auto* p = gameObject()->scene()->FindRoot("Partner")) sawPartner = p->name();
  }
};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    auto& s = engine.scenes();
    s.Register("First", [](Scene&) {
      Object::Create("Seeker")->AddComponent<Seeker>();
      Object::Create("Partner");
    });
    s.Register("Second", [](Scene&) { Object::Create("SecondRoot"); });
    s.Register("Overlay", [](Scene&) { Object::Create("OverlayRoot"); });
  }
  Engine engine{EngineOptions{}};
};

}  // namespace

TEST_F(SceneTest, LoadHappensAtTheNextFrameAndWakesAfterBuilding) {
  auto& s = engine.scenes();
  EXPECT_TRUE(s.LoadScene("First"));
  EXPECT_FALSE(s.IsLoaded("First"));
  engine.Step();
  ASSERT_TRUE(s.IsLoaded("First"));
  EXPECT_EQ(s.active()->name(), "First");
  auto* seeker = s.active()->FindRoot("Seeker")->GetComponent<Seeker>();
  EXPECT_EQ(seeker->sawPartner, "Partner");
}

TEST_F(SceneTest, SingleLoadUnloadsAllButSurvivorsAndAdditiveKeeps) {
  auto& s = engine.scenes();
  s.LoadScene("First");
  engine.Step();
  Object* keeper = s.active()->FindRoot("Partner");
  Object::DontDestroyOnLoad(keeper);
  // Taken before the next load, because a raw pointer to Seeker could not be tested once Seeker is
  // gone.
  Handle<Object> hKeeper(keeper), hSeeker(s.active()->FindRoot("Seeker"));

  s.LoadScene("Overlay", LoadSceneMode::Additive);
  engine.Step();
  EXPECT_TRUE(s.IsLoaded("First"));
  EXPECT_TRUE(s.IsLoaded("Overlay"));
  EXPECT_EQ(s.active()->name(), "First") << "an additive load leaves the active scene";

  s.LoadScene("Second");
  engine.Step();
  EXPECT_FALSE(s.IsLoaded("First"));
  EXPECT_FALSE(s.IsLoaded("Overlay"));
  EXPECT_TRUE(s.IsLoaded("Second"));
  EXPECT_FALSE(hSeeker);
  ASSERT_TRUE(hKeeper);
  // A survivor moves to the persistent scene, so First can unload without taking it along.
  EXPECT_EQ(hKeeper->scene(), s.persistent());
  EXPECT_TRUE(hKeeper->activeInHierarchy());
}

TEST_F(SceneTest, UnknownSceneIsRefused) {
  EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
  engine.Step();
  EXPECT_EQ(engine.scenes().loaded().size(), 1u);  // only the persistent scene
}

TEST_F(SceneTest, UnloadingDestroysItsObjects) {
  auto& s = engine.scenes();
  s.LoadScene("First");
  s.LoadScene("Overlay", LoadSceneMode::Additive);
  engine.Step();
  Handle<Object> h(s.GetSceneByName("Overlay")->FindRoot("OverlayRoot"));
  s.UnloadScene("Overlay");
  engine.Step();
  EXPECT_FALSE(h);
  EXPECT_FALSE(s.IsLoaded("Overlay"));
  EXPECT_TRUE(s.IsLoaded("First"));
}
