/*
 * Exercises the scene element manager and the generic element built on states, models and
 * controllers. Elements are made as components with an ID and then registered, which injects their
 * dependencies and calls Init; unregistering calls Free. The small types here count those calls or
 * hold the injected pointers, so that the tests can see what the manager did. The Cat types at the
 * end do the same for state changes, part lookup and activation.
 */
#include <gtest/gtest.h>

#include "game/app/scene_element/generic_scene_element.h"
#include "game/app/scene_element/scene_element_manager.h"
#include "game/game_fixture.h"

namespace tftest {
namespace {

struct Loader : tf::SceneElement {
  int inits = 0, frees = 0;
  void Init(const std::any&) override { ++inits; }
  void Free() override { ++frees; }
};
// Asks for the same type twice, once by the ID "b" and once without an ID, so the two lookup rules
// can be compared on one element.
struct Input : tf::SceneElement {
  Loader* named = nullptr;
  Loader* first = nullptr;
  void Init(const std::any&) override {}
  void DeclareInjections(tf::InjectTable& t) override {
    t.Inject(named, "b");
    t.Inject(first);
  }
};

class SceneElementTest : public GameTest {
 protected:
  // The base fixture goes first because StartGame needs its engine.
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(tf::StartGame(*engine, "HomeScene"));
    Frames(10);
  }
  // Elements leave the manager before the base fixture is taken down, the reverse of SetUp.
  void TearDown() override {
    m().ClearElements();
    GameTest::TearDown();
  }
  // Only creates the element. The ID is set before the caller registers it, because the manager
  // tells elements apart by ID.
  template <class T> T* Make(const std::string& id) {
    auto* e = eng::Object::Create(id)->AddComponent<T>();
    e->ID = id;
    return e;
  }
  tf::SceneElementManager& m() { return tf::SceneElementManager::Instance(); }
};

TEST_F(SceneElementTest, InjectionPicksByIdAmongSeveralAndTakesTheOnlyOneWhateverTheId) {
  Loader* a = Make<Loader>("a");
  Loader* b = Make<Loader>("b");
  m().RegisterElement(a);
  m().RegisterElement(b);
  Input* in = Make<Input>("in");
  m().RegisterElement(in);
  EXPECT_EQ(in->named, b);
  // With two loaders and no ID asked for, the one registered first is taken.
  EXPECT_EQ(in->first, a);
  EXPECT_EQ(a->inits, 1);

  m().UnregisterElement(b);
  EXPECT_EQ(b->frees, 1);
  // `in` is already registered, so the injection is run again by hand to see the new choice.
  m().InjectDependencies(in);
  EXPECT_EQ(in->named, a);  // one left: it, though "b" was asked for

  // Unregistering the last of a type drops the type.
  m().UnregisterElement(a);
  EXPECT_EQ(m().Resolve<Loader>(), nullptr);
  LogLines log(eng::LogLevel::Error);
  // A second unregister logs an error and must not call Free again, hence the count of 1 below.
  m().UnregisterElement(a);
  EXPECT_EQ(log.Count("Element manager doesn't contain an element with ID [a]"), 1);
  EXPECT_EQ(a->frees, 1);
}

TEST_F(SceneElementTest, ADuplicateIdIsRefusedAndADestroyedElementLeaves) {
  Loader* a = Make<Loader>("same");
  // A different type with the same ID: IDs are unique across all types, not per type.
  Input* other = Make<Input>("same");
  m().RegisterElement(a);
  LogLines log(eng::LogLevel::Error);
  m().RegisterElement(other);
  EXPECT_EQ(log.Count("An element with the same id [same] already exists."), 1);
  EXPECT_FALSE(m().ContainsElement(other));
  eng::Object::Destroy(a->gameObject());
  // The destroyed element is gone from the manager after this frame, and its ID can then be used
  // again.
  Frames(1);
  EXPECT_EQ(m().Resolve<Loader>(), nullptr);
  m().RegisterElement(other);
  EXPECT_TRUE(m().ContainsElement(other));
}

TEST_F(SceneElementTest, AConfigRegistersItsElementsBeforeAnyInitSoTheyFindEachOther) {
  eng::Object* holder = eng::Object::Create("Config");
  // The holder stays inactive while the component is added and its list filled. Activating it is
  // what registers the elements, so an active holder would start with an empty list.
  holder->SetActive(false);
  Input* in = Make<Input>("in");
  Loader* b = Make<Loader>("b");
  auto* config = holder->AddComponent<tf::SceneElementConfig>();
  config->_elements = {in, b};  // the input comes first and still receives the loader
  holder->SetActive(true);
  EXPECT_EQ(in->named, b);
  EXPECT_EQ(b->inits, 1);
  // The elements sit on objects of their own, yet destroying the config's holder unregisters them.
  eng::Object::Destroy(holder);
  Frames(1);
  EXPECT_FALSE(m().ContainsElement(in));
  EXPECT_EQ(b->frees, 1);
}

enum class Mood { Idle, Walk, Sleep };
// The log lines checked below show these names. Anything other than Idle and Walk reads as
// "Sleep", so a new mood needs its own branch.
const char* EnumName(Mood m) { return m == Mood::Idle ? "Idle" : m == Mood::Walk ? "Walk" : "Sleep"; }

// Declared early because the states and Legs take Cat as a template argument, while Cat::OnInit
// needs those types complete.
struct Cat;
struct Idle : eng::fsm::State<Cat> {};
struct Walk : eng::fsm::State<Cat> {};
// Starts at 3 but resets to 0, so a reset can be told from a fresh model.
struct Energy : tf::ElementModel {
  int value = 3;
  void Reset() override { value = 0; }
};
struct Legs : tf::ElementComponent<Cat> {
  int on = 0, off = 0;
  void OnActivate() override { ++on; }
  void OnDeactivate() override { ++off; }
};
// Mood::Sleep gets no state, and the test below relies on that for the refused change.
struct Cat : tf::GenericSceneElement<Cat, Mood> {
  void OnInit(const std::any&) override {
    AddState(std::make_unique<Idle>(), Mood::Idle);
    AddState(std::make_unique<Walk>(), Mood::Walk);
    Models().Add(std::make_unique<Energy>());
    Controllers().Add(std::make_unique<Legs>());
  }
};

TEST_F(SceneElementTest, StatesFollowTheStateModelAndPartsReachEachOther) {
  Cat* cat = Make<Cat>("cat");
  cat->PrintStateLog = true;
  m().RegisterElement(cat);
  std::vector<std::pair<Mood, Mood>> changes;
  cat->StateModel().OnStateChange.Add([&](Mood a, Mood b) { changes.push_back({a, b}); });
  LogLines log(eng::LogLevel::Info);
  cat->StateModel().SetCurrentState(Mood::Walk);
  EXPECT_TRUE(cat->StateMachine().IsIn<Walk>());
  // No state was set before, so the change is logged as coming from None.
  EXPECT_EQ(log.Count("[cat] changes from None to Walk"), 1);
  cat->StateModel().SetCurrentState(Mood::Walk);  // the same state: nothing
  EXPECT_EQ(changes.size(), 1u);
  // The machine has no state for Sleep, so it logs an error and stays in Walk.
  cat->StateModel().SetCurrentState(Mood::Sleep);
  EXPECT_EQ(log.Count("Failed to change state to [Sleep] because it's not added in StateMachine."), 1);
  EXPECT_TRUE(cat->StateMachine().IsIn<Walk>());

  // A second part of a type replaces the first; parts find their siblings.
  Energy* energy = cat->GetModel<Energy>();
  ASSERT_NE(energy, nullptr);
  EXPECT_EQ(energy->Get<tf::ElementStateModel<Mood>>(), &cat->StateModel());
  auto replacement = std::make_unique<Energy>();
  replacement->value = 9;
  // From here on the test asks for the model again instead of using `energy`, since the group now
  // holds the replacement.
  cat->Models().Add(std::move(replacement));
  EXPECT_EQ(cat->GetModel<Energy>()->value, 9);
  cat->ResetAllModels();
  EXPECT_EQ(cat->GetModel<Energy>()->value, 0);

  Legs* legs = cat->GetController<Legs>();
  ASSERT_NE(legs, nullptr);
  EXPECT_EQ(legs->Context(), cat);
  // Activation is a switch, not a counter: the repeated call does nothing, and one Deactivate is
  // enough to turn it off.
  legs->Activate();
  legs->Activate();
  legs->Deactivate();
  legs->Deactivate();
  EXPECT_EQ(legs->on, 1);
  EXPECT_EQ(legs->off, 1);
}

}  // namespace
}  // namespace tftest
