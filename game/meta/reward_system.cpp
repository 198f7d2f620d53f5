/*
 * Grants rewards and shows their notices. RewardSystem looks up a handler by reward type and
 * changes the coin, cat coin, life or booster balance at once; the animation manager then builds a
 * notice from the item that DescribeReward returns. Granting comes first and does not depend on
 * the display, so a missing manager, template or parent costs a notice and not the reward. Several
 * rewards are granted in one go and announced by a timed sequence.
 */
#include "game/meta/reward_system.h"

#include "engine/layout/properties.h"
#include "engine/seq/seq.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/app/app.h"
#include "game/meta/meta_events.h"
#include "game/level_ui/add_item_tips.h"
#include "game/meta/health_system.h"
#include "game/persistence/game_data_manager.h"
#include "game/services/static_module.h"

namespace tf {

// These strings are also picture names: RewardItemBaseUI appends them to "Textures/Chest/", so
// renaming one here means renaming its picture too.
const char* RewardTypeName(RewardType t) {
  switch (t) {
    case RewardType::Coin: return "Coin";
    case RewardType::Life: return "Life";
    case RewardType::Booster_Bomb: return "Booster_Bomb";
    case RewardType::Booster_MissileH: return "Booster_MissileH";
    case RewardType::Booster_MissileV: return "Booster_MissileV";
    case RewardType::Booster_Hammer: return "Booster_Hammer";
    case RewardType::CatCoin: return "CatCoin";
  }
  // Reached when a number read from stored data matches no enumerator.
  return "Unknown";
}

// Builds the table that AddOneReward searches, so it has to run before the first grant. The
// handlers capture this and must not outlive the system. A new reward type needs an entry here as
// well as a case in RewardTypeName and DescribeReward.
void RewardSystem::Init() {
  _addRewardMethods.clear();
  _addRewardMethods[RewardType::Coin] = [this](const std::string& pos, int n) { AddCoin(pos, n); };
  _addRewardMethods[RewardType::Life] = [this](const std::string& pos, int n) { AddLife(pos, n); };
  _addRewardMethods[RewardType::Booster_Bomb] = [this](const std::string&, int n) { AddBooster(BoostType::Bomb, n); };
  _addRewardMethods[RewardType::Booster_MissileH] = [this](const std::string&, int n) {
    AddBooster(BoostType::MissileH, n);
  };
  _addRewardMethods[RewardType::Booster_MissileV] = [this](const std::string&, int n) {
    AddBooster(BoostType::MissileV, n);
  };
  _addRewardMethods[RewardType::Booster_Hammer] = [this](const std::string&, int n) {
    AddBooster(BoostType::Hammer, n);
  };
  _addRewardMethods[RewardType::CatCoin] = [this](const std::string& pos, int n) { AddCatCoin(pos, n); };
}

void RewardSystem::AddOneReward(const std::string& pos, const Reward& reward, bool showAnimation) {
  auto it = _addRewardMethods.find(reward.type);
  // A type without a handler grants nothing and raises no error, though its notice is still shown
  // when asked for.
  if (it != _addRewardMethods.end()) it->second(pos, reward.count);
  if (!showAnimation) return;
  // The reward is already applied: a notice that cannot be shown loses nothing.
  if (AddRewardAnimationManager* m = AddRewardAnimationManager::Instance()) m->ShowAddOneRewardAnimation(reward);
}

void RewardSystem::AddManyRewardsOnce(const std::string& pos, const std::vector<Reward>& rewards) {
  // Passing false holds back the single notices; otherwise they would all appear at once, on top
  // of the timed ones below.
  for (const Reward& r : rewards) AddOneReward(pos, r, false);
  if (AddRewardAnimationManager* m = AddRewardAnimationManager::Instance()) m->ShowAddManyRewardAnimation(rewards);
}

void RewardSystem::AddCoin(const std::string& pos, int count) {
  AppCurrencyModel& m = App::Instance().CurrencyModel;
  m.SetCoin(m.Coin() + count);
  // Two separate reports: one carries the amount, the other the place the coins came from.
  StaticModule::CoinGet(count);
  StaticModule::CoinGet(pos);
}

void RewardSystem::AddCatCoin(const std::string&, int count) {
  AppCurrencyModel& m = App::Instance().CurrencyModel;
  m.SetCatCoin(m.CatCoin() + count);
}

// Adds to the current count without capping it at MaxHealthCount: 4 lives and a reward of 3 make
// 7. The refill clock is not touched here.
void RewardSystem::AddLife(const std::string&, int count) {
  HealthModel& h = App::Instance().GetSystem<HealthSystem>().Model();
  h.SetHealthCount(h.HealthCount() + count);
}

void RewardSystem::AddBooster(BoostType type, int count) {
  GameDataManager* data = GameDataManager::Instance();
  // Without the data manager there is no stock to add to, so the event is not sent either.
  if (!data) return;
  // A save without its booster list would drop the gift: make the list first.
  data->EnsureBoosterData();
  data->AddBoosterCountByType(type, count);
  ShopItemWrap item{ShopItemType::Booster, type, count};
  // Handlers get the address of a local, so they must copy what they need and not keep the
  // pointer.
  EventManager::Emit(events::kAddShopItem, &item);
}

ShopItemWrap DescribeReward(const Reward& reward) {
  switch (reward.type) {
    case RewardType::Life: return {ShopItemType::Health, BoostType::None, reward.count};
    case RewardType::CatCoin: return {ShopItemType::CatCoin, BoostType::None, reward.count};
    case RewardType::Booster_Bomb: return {ShopItemType::Booster, BoostType::Bomb, reward.count};
    case RewardType::Booster_MissileH: return {ShopItemType::Booster, BoostType::MissileH, reward.count};
    case RewardType::Booster_MissileV: return {ShopItemType::Booster, BoostType::MissileV, reward.count};
    case RewardType::Booster_Hammer: return {ShopItemType::Booster, BoostType::Hammer, reward.count};
    // Coin lands here, and so does a type with no case of its own, which would then read as coins.
    default: return {ShopItemType::Coin, BoostType::None, reward.count};
  }
}

// Finds the parent for a notice in order of preference: a live AddItemTipsPlace, then
// _rewardContent, then a canvas made on first need and kept in _rewardContent for later calls.
eng::Object* AddRewardAnimationManager::Content() {
  // A dialog that says where its notices go wins (the newest such place shown).
  std::vector<AddItemTipsPlace*> places = eng::Object::FindObjectsOfType<AddItemTipsPlace>();
  // Searched from the back of the list; a place being destroyed is passed over, as a notice put
  // there would vanish with it.
  for (auto it = places.rbegin(); it != places.rend(); ++it)
    if (!(*it)->gameObject()->IsDestroying()) return (*it)->gameObject();
  if (_rewardContent) return _rewardContent;
  // A canvas of its own over the scenes (below the floating message at 900), or the notices
  // would be made where nothing draws them.
  eng::Object* root = eng::Object::Create("RewardTipsCanvas", gameObject());
  root->AddComponent<eng::ui::Canvas>()->sortingOrder = 890;
  eng::ui::RectOf(root);
  _rewardContent = eng::Object::Create("RewardContent", root);
  eng::ui::RectOf(_rewardContent);
  return _rewardContent;
}

void AddRewardAnimationManager::ShowAddOneRewardAnimation(const Reward& reward) {
  eng::Object* parent = Content();
  AddItemTips* tip = nullptr;
  // tipTemplate takes precedence over the layout. With neither it nor a Resources service, tip
  // stays null and the method returns below.
  if (tipTemplate) {
    tip = tipTemplate(parent);
  } else if (auto* res = eng::Engine::Get().Service<eng::Resources>()) {
    eng::Object* o = res->Instantiate(kTipTemplate, parent);
    tip = o ? o->GetComponent<AddItemTips>() : nullptr;
  }
  // The reward is granted already; only its notice is missing (the loader logged why).
  if (!tip) return;
  eng::ui::RectOf(tip->gameObject())->anchoredPosition = {0, 0};
  tip->gameObject()->localScale = {1, 1, 1};
  tip->SetContent(DescribeReward(reward));
}

namespace {
// Takes the list by value because the coroutine is suspended between notices and outlives the call
// that started it; a reference could dangle by then. Three rewards appear 0.8 s apart, the last
// 1.6 s after the first.
eng::Seq<> ShowInTurn(AddRewardAnimationManager* m, std::vector<Reward> rewards) {
  for (const Reward& r : rewards) {
    m->ShowAddOneRewardAnimation(r);
    co_await eng::WaitSeconds(AddRewardAnimationManager::kTipInterval);
  }
}
}  // namespace

void AddRewardAnimationManager::ShowAddManyRewardAnimation(const std::vector<Reward>& rewards) {
  // The sequence is started on this manager, whose pointer it uses after each wait.
  eng::StartSeq(this, ShowInTurn(this, rewards));
}

void AddRewardAnimationManager::Describe(eng::ClassBuilder<AddRewardAnimationManager>& b) {
  b.Field("_rewardContent", &AddRewardAnimationManager::_rewardContent);
}

}  // namespace tf
