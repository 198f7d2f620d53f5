#include "game/scenes/level_scene.h"

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/resources/resources.h"
#include "engine/seq/seq.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/app/app_starter.h"
#include "game/board/board.h"
#include "game/board/background_theme.h"
#include "game/board/board_pieces.h"
#include "game/board/board_events.h"
#include "game/board/level_manager.h"
#include "game/board/mahjong.h"
#include "game/board/prepare_board.h"
#include "game/board/score.h"
#include "game/board/score_pool.h"
#include "game/level_ui/goal.h"
#include "game/app/app.h"
#include "game/level_ui/game_bottom.h"
#include "game/meta/health_system.h"
#include "game/meta/reward_system.h"
#include "game/level_ui/level_services.h"
#include "game/level_ui/ui_effect_manager.h"
#include "game/level_ui/ui_manager.h"
#include "game/level_ui/top_bar.h"
#include "game/shop/shop_dialog.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/services/vibration_controller.h"
#include "game/toolkit/audio/audio_player.h"

namespace tf {

using eng::Object;
using eng::Vec3;

namespace {

// World units the board sits below the screen's middle when the top bar is shown.
constexpr float kBoardDrop = 1.0f;

eng::Resources* Res() { return eng::TryRes(); }

// There is no ready dialog yet: once the level has loaded, the scene starts play itself, as
// the dialog's play button will.
class LevelAutoStart : public eng::Component {
 public:
  LevelManager* levelManager = nullptr;

 protected:
  void Start() override { eng::StartSeq(this, Run()); }

 private:
  eng::Seq<> Run() {
    co_await eng::WaitUntil([this] { return levelManager && levelManager->currentLevel; });
    EventManager::Emit(events::kStartGame);
  }
};

// Stand-in for the goal panel and the score: counts the tile goals and the steps so that a
// level can be won ("level-clear") and lost ("level-failed" with "stepOut"), shows them in one
// line, and with no dialogs yet moves on by itself (the next level after a win, the same level
// again after a loss). Item goals cannot be met until items are collected.
class LevelRulesStandIn : public eng::Component {
 public:
  LevelManager* levelManager = nullptr;
  eng::ui::Text* label = nullptr;
  float pauseAfterEnd = 2.f;
  // Off when the real goal panel and score are in the scene: then it only moves on.
  bool countRules = true;

  void OnLevelLoaded(EventParam) {
    level_ = levelManager ? levelManager->currentLevel : nullptr;
    counts_.assign(level_ ? level_->targets.size() : 0, 0);
    steps_ = 0;
    ended_ = false;
    Show();
  }
  void OnDestroyMahjongs(EventParam p) {
    const MahjongsWrap* w = p.As<MahjongsWrap>();
    if (!countRules || !w || !level_ || ended_) return;
    for (Mahjong* m : w->mahjongs)
      for (size_t i = 0; i < level_->targets.size(); ++i) {
        const TargetContent& t = level_->targets[i];
        if (t.targetType == TargetType::Collect || !m || m->mahjongTypes != t.type || m->number != t.number) continue;
        if ((t.targetType == TargetType::DestroySpecial) != m->isSpecial) continue;
        ++counts_[i];
      }
    Show();
    if (AllMet()) {
      ended_ = true;
      EventManager::Emit(events::kLevelClear);
    }
  }
  void OnOneStep(EventParam) {
    if (!countRules || !level_ || ended_) return;
    ++steps_;
    Show();
    if (level_->stepLimit > 0 && steps_ >= level_->stepLimit) {
      ended_ = true;
      FailedWrap w{FailedWrap::kStepOut};
      EventManager::Emit(events::kLevelFailed, &w);
    }
  }
  void OnLevelFailed(EventParam) {
    ended_ = true;
    Then(events::kRestartLevel);
  }
  void OnWinDialog(EventParam p) {
    const Score* s = p.As<Score>();
    if (s && levelManager && levelManager->choice.shipped())
      level_services::RecordLevelClear(levelManager->choice.level, s->reachStar);
    Then(events::kNextLevel);
  }

 protected:
  // The level's interface manager will start the in-level music; until it exists, this does.
  void Start() override {
    if (AudioPlayer::IsInited()) AudioPlayer::PlayInGameBGM();
  }
  void OnEnable() override {
    bus_.Subscribe(this, {
      {events::kLevelLoaded, &LevelRulesStandIn::OnLevelLoaded},
      {events::kDestroyMahjongs, &LevelRulesStandIn::OnDestroyMahjongs},
      {events::kOneStep, &LevelRulesStandIn::OnOneStep},
      {events::kLevelFailed, &LevelRulesStandIn::OnLevelFailed},
      {events::kWinDialog, &LevelRulesStandIn::OnWinDialog}});
  }
  void OnDisable() override { bus_.Unsubscribe(); }

 private:
  EventSubscriptions bus_;
  bool AllMet() const {
    if (!level_ || level_->targets.empty()) return false;
    for (size_t i = 0; i < level_->targets.size(); ++i)
      if (counts_[i] < level_->targets[i].targetCount) return false;
    return true;
  }
  void Show() {
    if (!label || !level_) return;
    if (!countRules) {
      // Only the title, as the level dialogs will set it.
      label->SetText(LocalizationManager::GetTextByTag("level_x_minus", level_->name));
      return;
    }
    std::string s = "Level " + level_->name + "   ";
    for (size_t i = 0; i < level_->targets.size(); ++i) {
      const TargetContent& t = level_->targets[i];
      s += std::string(KindName(t.type)) + (t.targetType == TargetType::Collect ? "" : " " + std::to_string(t.number)) +
           (t.targetType == TargetType::DestroySpecial ? " gold" : "") + " " +
           std::to_string(std::min(counts_[i], t.targetCount)) + "/" + std::to_string(t.targetCount) + "   ";
    }
    if (level_->stepLimit > 0) s += "steps " + std::to_string(level_->stepLimit - steps_);
    label->SetText(s);
  }
  void Then(const char* event) {
    std::string name = event;
    eng::Delay(this, pauseAfterEnd, [name] {
      EventManager::Emit(name);
      EventManager::Emit(events::kStartGame);
    });
  }

  std::shared_ptr<const Level> level_;
  std::vector<int> counts_;
  int steps_ = 0;
  bool ended_ = false;
};

eng::SpriteRenderer* Picture(Object* parent, const std::string& name, const std::string& path, int order) {
  Object* o = Object::Create(name, parent);
  eng::SpritePtr sprite;
  if (eng::Resources* r = Res())
    if (!r->FindFile(path, {".png"}).empty()) sprite = r->LoadSprite(path);
  auto* sr = o->AddComponent<eng::SpriteRenderer>(sprite);
  sr->sortingOrder = order;
  return sr;
}

}  // namespace

Object* FindLevelRoot() {
  auto* lm = Object::FindObjectOfType<LevelManager>();
  return lm ? lm->object() : nullptr;
}

LevelContext GameLevelContext(LevelChoice choice) {
  LevelContext c;
  c.choice = std::move(choice);
  // The audio player and the vibration controller live in the basic scene; without it the
  // level is silent.
  auto sound = [](void (*play)()) {
    return [play] {
      if (AudioPlayer::IsInited()) play();
    };
  };
  LevelFeedback& f = c.feedback;
  f.mahjongFall = sound(AudioPlayer::PlayMahjongFall);
  f.destroyMahjong = sound(AudioPlayer::PlayDestroyMahjong);
  f.createBooster = sound(AudioPlayer::PlayCreateBooster);
  f.chestBroken = sound(AudioPlayer::PlayChestBroken);
  f.bubblePop = sound(AudioPlayer::PlayBubble);
  f.getStar = sound(AudioPlayer::PlayGetStar);
  f.completeGoal = sound(AudioPlayer::PlayCompleteGoal);
  f.completeAllGoals = sound(AudioPlayer::PlayCompleteAllGoals);
  f.levelComplete = sound(AudioPlayer::PlayLevelComplete);
  f.boosterEffect = [](BoostType t) {
    if (AudioPlayer::IsInited()) AudioPlayer::PlayBoosterEffect(t);
  };
  f.comboEffect = [](int n) {
    if (AudioPlayer::IsInited()) AudioPlayer::PlayComboEffect(n);
  };
  f.lightVibrate = [] {
    if (VibrationController* v = VibrationController::instance()) v->Impact();
  };
  f.mediumVibrate = [] {
    if (VibrationController* v = VibrationController::instance()) v->MediumImpact();
  };
  // Lives and rewards from the game's systems.
  LevelEconomy& e = c.economy;
  e.takeLife = [] { return App::Instance().GetSystem<HealthSystem>().ConsumeHealth(1); };
  e.giveLifeBack = [] { App::Instance().GetSystem<HealthSystem>().RecoverHealth(); };
  e.lives = [] { return App::Instance().GetSystem<HealthSystem>().Model().HealthCount(); };
  e.addReward = [](const std::string& source, bool cat, int count, bool animate) {
    App::Instance().GetSystem<RewardSystem>().AddOneReward(source, Reward{cat ? RewardType::CatCoin : RewardType::Coin, count},
                                                           animate);
  };
  // The interface measures from the lower-left corner, the level's frame from the top-left.
  c.safeArea = [](float& x, float& y, float& w, float& h) {
    eng::ui::Rect r = eng::ui::Screen::safeArea();
    x = r.x;
    y = (float)eng::ui::Screen::height() - (r.y + r.height);
    w = r.width;
    h = r.height;
  };
  return c;
}

void BuildLevelScene(eng::Scene& scene, const LevelSceneOptions& options) {
  LevelChoice choice;
  if (auto* given = std::any_cast<LevelChoice>(&scene.argument())) choice = *given;
  BuildLevelScene(scene, options, GameLevelContext(std::move(choice)));
}

void BuildLevelScene(eng::Scene& scene, const LevelSceneOptions& options, LevelContext context) {
  if (options.withStarter && AppStarter::StartIn(scene)) return;
  eng::Resources* res = Res();
  if (res && !res->HasTemplate(MahjongPool::kTemplatePath)) RegisterBoardTemplates();
  if (res && !res->HasTemplate(Boost::kTemplatePath)) RegisterBoardPieceTemplates();

  // Camera; the level manager sizes it to the level.
  Object* camObj = Object::CreateIn(&scene, "Main Camera");
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->isMain = true;
  cam->backgroundColor = eng::Color::FromRGBA8(28, 44, 52);
  camObj->localPosition = {0, 0, -10};

  Object* root = Object::CreateIn(&scene, "LevelManager");
  // The level and its services, for every part of the scene to find (ActiveLevelContext).
  auto* scope = root->AddComponent<LevelScope>();
  scope->context = std::move(context);
  // Background and frame.
  // The player's theme from the start: building with another one first would leave its
  // pictures decoded for nothing.
  const std::string bg = BackGroundTheme::Folder(BackGroundTheme::CurrentTheme());
  auto* back = Picture(root, "Background", bg + "BG", -100);
  back->size = eng::Vec2{40, 40};
  auto* cover = Picture(root, "Cover", bg + "Cover", -90);
  Object* centerStrip = Picture(root, "Center", bg + "Center", -80)->object();
  Object* leaf = Object::Create("Leaf", root);
  for (const BackGroundTheme::Corner& c : BackGroundTheme::kCorners) Picture(leaf, c.child, bg + c.picture, -70);
  // The background follows the player's background theme from here on.
  auto* theme = back->object()->AddComponent<BackGroundTheme>();
  theme->Leaf = leaf;
  theme->Cover = cover->object();
  theme->Center = centerStrip;

  // Board, queue pane and the colliders above and below the board.
  Object* boardObj = Object::Create("Board", root);
  // A little below the middle: the top bar and the hanging tile share the room above it.
  if (options.withTopBar) boardObj->localPosition.y = -kBoardDrop;
  Object* queueObj = Object::Create("PrepareBoard", root);
  Object* top = Object::Create("TopCollider", root);
  Object* bottom = Object::Create("BottomCollider", root);
  auto* floor = bottom->AddComponent<eng::Collider2D>();
  floor->size = {40, 0.4f};

  auto* lm = root->AddComponent<LevelManager>();
  lm->choice = scope->context.choice;
  lm->board = boardObj;
  lm->topCollider = top;
  lm->bottomCollider = bottom;
  lm->queuePane = queueObj;
  lm->leaf = leaf;
  lm->cover = cover->object();
  lm->background = back->object();
  lm->center = centerStrip;
  lm->mainCamera = cam;

  auto* queue = queueObj->AddComponent<PrepareBoard>();
  queue->levelManager = lm;

  // Score popups on an interface canvas over the whole screen.
  Object* canvasObj = Object::CreateIn(&scene, "Canvas");
  canvasObj->AddComponent<eng::ui::Canvas>()->sortingOrder = 10;
  eng::ui::RectOf(canvasObj);
  Object* area = Object::Create("ScoreArea", canvasObj);
  eng::ui::RectOf(area)->Stretch();
  Object* poolObj = Object::Create("ScorePool", area);
  auto* pool = poolObj->AddComponent<ScorePool>();

  auto* board = boardObj->AddComponent<Board>();
  board->prepareBoard = queue;
  board->scorePool = pool;
  board->MainCamera = cam;
  board->autoFallMode = options.autoFallMode;

  eng::ui::Text* topBarTitle = nullptr;
  if (options.withTopBar) {
    auto topBar = BuildLevelTopBar(canvasObj);
    if (topBar.goal) topBar.goal->mainCamera = cam;
    topBarTitle = topBar.title;
  }
  if (options.withLevelDialogs) {
    Object* ui = res ? res->Instantiate(kLevelInterfaceLayout, nullptr) : nullptr;
    if (UIManager* m = ui ? ui->GetComponent<UIManager>() : nullptr) {
      m->board = board;
      m->MainCamera = cam;
      m->levelIndexLabel = topBarTitle;
      UIManager::shopOpener = [](Object* container, const ShopItemWrap& item, const std::string& path) -> Object* {
        ShopDialog* d = OpenShopDialog(container, item, true, path);
        return d ? d->gameObject() : nullptr;
      };
      if (auto* bar = ui->GetComponentInChildren<GameBottom>()) bar->board = board;
      scope->context.feedback.showFireworksWin = [] { UIEffectManager::ShowFireworksWin(); };
      scope->context.feedback.hideFireworksWin = [] { UIEffectManager::HideFireworksWin(); };
      return;
    }
    // Without its interface a level could never start or end: play on with the stand-ins.
    eng::Log::Error(std::string("Level scene: the interface \"") + kLevelInterfaceLayout + "\" could not be made");
  }
  if (options.withStandInRules && options.withTopBar) {
    auto* rules = root->AddComponent<LevelRulesStandIn>();
    rules->levelManager = lm;
    rules->countRules = false;
    rules->label = topBarTitle;
  } else if (options.withStandInRules) {
    Object* info = Object::Create("LevelInfo", canvasObj);
    auto* rt = eng::ui::RectOf(info);
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {-60, 90};
    rt->anchoredPosition = {0, -40};
    auto* text = info->AddComponent<eng::ui::Text>();
    text->fontSize = 40;
    text->alignment = eng::ui::TextAnchor::MiddleCenter;
    auto* rules = root->AddComponent<LevelRulesStandIn>();
    rules->levelManager = lm;
    rules->label = text;
  }
  if (options.autoStart) root->AddComponent<LevelAutoStart>()->levelManager = lm;
}

}  // namespace tf
