/*
 * Ties the game to the engine. RegisterGame sets the systems installer, the tip handler, the
 * platform services and the scene builders; StartGame then loads a scene by its registered name or
 * hands over to AppStarter. The basic scene's builder creates the shared managers, and the
 * placeholder builder stands in for the loading screen. ShutdownGame releases the shared state at
 * the end. PrefetchLevelStart works from the save file on disk, so it does not need
 * GameDataManager to be awake.
 */
#include "game/scenes/game_entry.h"

#include "game/board/background_theme.h"
#include "game/board/mahjong.h"
#include "game/persistence/save_file.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/app/app.h"
#include "game/app/app_starter.h"
#include "game/app/player_tip.h"
#include "game/app/scene_element/scene_element_manager.h"
#include "game/app/systems.h"
#include "game/meta/health_system.h"
#include "game/meta/reward_pools.h"
#include "game/meta/reward_system.h"
#include "game/app/game_config.h"
#include "game/core/ldebug.h"
#include "game/home/home.h"
#include "game/app/scene_manager.h"
#include "game/persistence/game_data_manager.h"
#include "engine/resources/resources.h"
#include "game/app/jobs/job_manager.h"
#include "game/app/timers/offline_manager.h"
#include "game/app/timers/time_manager.h"
#include "game/scenes/basic_component.h"
#include "game/scenes/layout_classes.h"
#include "game/scenes/level_scene.h"
#include "game/services/vibration_controller.h"
#include "game/toolkit/audio/audio_manager.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/dialog/dialog_manager.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/pool/pool_manager.h"
#include "game/toolkit/transition/fly_transition.h"
#include "platform/platform.h"

namespace tf {

void AddAppStarter() { eng::Object::Create("AppStarter")->AddComponent<AppStarter>(); }

namespace {

void BuildBasicScene(eng::Scene&) {
  eng::Object::Create("BasicComponent")->AddComponent<BasicComponent>();
  auto* gameData = eng::Object::Create("GameDataManager")->AddComponent<GameDataManager>();
  // A newly passed level raises the app's max level once (the record sits below the app).
  gameData->OnLevelPassed.Add(gameData, [](int) {
    // PassLevel raises this event only when the record grows, so a replay never gets here. The
    // event's value, the record's new highest level, is not used; the app's own count moves up by
    // one from where it stands.
    AppModel& model = App::Instance().Model;
    model.SetCurrentMaxLevel(model.CurrentMaxLevel() + 1);
  });
  // The shared services, in the order they lean on each other.
  AddRewardEffectPools(*eng::Object::Create("PoolManager")->AddComponent<PoolManager>());
  eng::Object::Create("JobManager")->AddComponent<JobManager>();
  eng::Object::Create("TimeManager")->AddComponent<TimeManager>();
  eng::Object::Create("OfflineManager")->AddComponent<OfflineManager>();
  eng::Object::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  eng::Object::Create("DialogManager")->AddComponent<DialogManager>();
  eng::Object::Create("FloatingWindow")->AddComponent<FloatingWindow>();
  eng::Object::Create("AudioManager")->AddComponent<AudioManager>();
  eng::Object::Create("AudioPlayer")->AddComponent<AudioPlayer>();
  eng::Object::Create("VibrationController")->AddComponent<VibrationController>();
  eng::Object::Create("FlyTransitionManager")->AddComponent<FlyTransitionManager>();
  eng::Object::Create("AddRewardAnimationManager")->AddComponent<AddRewardAnimationManager>();
}

void BuildPlaceholderScene(eng::Scene& s) {
  AddAppStarter();
  // ScenePlaceholder compares this name with FirstStartSceneName to decide whether to move on, so
  // it has to be the name the scene was registered under.
  eng::Object::Create(s.name())->AddComponent<ScenePlaceholder>(s.name());
  // Stand-in until the loading screen exists: the game's background colour from the first
  // frame, not a black window.
  auto* cam = eng::Object::Create("Main Camera")->AddComponent<eng::Camera>();
  cam->backgroundColor = eng::Color::FromRGBA8(28, 44, 52);
}

}  // namespace

// Each system is created here and handed to the group in a unique_ptr, so nothing in this function
// keeps hold of it.
void InstallGameSystems(SystemGroup& group) {
  group.RegisterSystem(std::make_unique<LocalUserSystem>());
  group.RegisterSystem(std::make_unique<StarChestSystem>());
  group.RegisterSystem(std::make_unique<LevelChestSystem>());
  group.RegisterSystem(std::make_unique<RewardSystem>());
  group.RegisterSystem(std::make_unique<HealthSystem>());
  group.RegisterSystem(std::make_unique<RatingSystem>());
  group.RegisterSystem(std::make_unique<CheckinSystem>());
  group.RegisterSystem(std::make_unique<CatSystem>());
  group.RegisterSystem(std::make_unique<UIGuideSystem>());
}

void RegisterGame(eng::Engine& engine) {
  App::SetSystemInstaller(InstallGameSystems);
  PlayerTip::SetHandler([](const std::string& tag) {
    // The window is created by the basic scene's builder, so a tip raised while there is none is
    // dropped. The text is looked up when the tip fires, not when the handler is set.
    if (FloatingWindow* w = FloatingWindow::Instance()) w->Show(LocalizationManager::GetTextByTag(tag));
  });
  // The outside services are chosen once, here, unless a test installed its fakes first.
  if (!engine.Service<Platform>())
    Platform::Install(engine, Platform::Create(engine.options().headless ? Platform::Kind::Headless
                                                                          : Platform::Kind::Desktop,
                                               engine.options().dataDir));
  auto& scenes = engine.scenes();
  RegisterLayoutClasses();
  scenes.Register(SceneManager::BasicSceneName, BuildBasicScene);
  // The loading screen is built by later work; its stand-in leads to the home screen.
  scenes.Register(SceneManager::FirstStartSceneName, BuildPlaceholderScene);
  scenes.Register(home::kHomeSceneName, home::BuildHomeScene);
  // The lambda fits BuildLevelScene, which also takes options, to the one-argument form of a scene
  // builder and fixes the options to the player's.
  scenes.Register(kLevelSceneName, [](eng::Scene& s) { BuildLevelScene(s, LevelSceneOptions::Player()); });
}

bool StartGame(eng::Engine& engine, const std::string& startScene, std::any argument) {
  // The empty name is handled before the lookup below, which is meant for named scenes. The
  // argument is not passed on in this case.
  if (startScene.empty()) {
    // No named scene: the starter goes into a bare one and the flow falls back to the loading screen.
    eng::Object::CreateIn(engine.scenes().EnsureActive(), "AppStarter")->AddComponent<AppStarter>();
    return true;
  }
  // An unknown name returns before any load is asked for. The scenes have to be registered by
  // then, so RegisterGame must run before a named start.
  if (!engine.scenes().IsRegistered(startScene)) {
    eng::Log::Error("Unknown start scene '" + startScene + "'; the scenes are BasicComponent, LoadingScene, "
                    "HomeScene and Russion");
    return false;
  }
  return engine.scenes().LoadScene(startScene, eng::LoadSceneMode::Single, std::move(argument));
}

void ShutdownGame() {
  // HasInstance is asked first, so closing down early does not call Instance() for an object that
  // was never made.
  if (App::HasInstance()) App::Instance().Dispose();
  if (SceneElementManager::HasInstance()) SceneElementManager::Instance().ClearElements();
  GameConfig::Unload();
  LogSwitcher::Unload();
}

}  // namespace tf

namespace tf {

// Lists the pictures a level start needs: seven background parts, four for the board and its bars
// and three for the ready dialog, 14 in all. It only reads the save: a missing or unreadable file
// is neither moved nor reported here, and the look numbered 1 is used.
std::vector<std::string> LevelStartPictures(const std::string& savePath) {
  int tiles = 1, background = 1;
  SaveFile::ReadResult save = SaveFile::Read(savePath);
  if (save.status == SaveFile::ReadResult::Ok) {
    try {
      GameData g = GameDataManager::ParseGameData(save.text);
      // A default gives way only to a positive number: themeIndex 3 with themeBGIndex 0 gives
      // tiles 3 and background 1.
      if (g.themeIndex > 0) tiles = g.themeIndex;
      if (g.themeBGIndex > 0) background = g.themeBGIndex;
    } catch (const std::exception&) {
    }
  }
  std::vector<std::string> out;
  const std::string dir = BackGroundTheme::Folder(background);
  for (const char* part : {"BG", "Cover", "Center", "left_top", "left_bottom", "right_top", "right_bottom"})
    out.push_back(dir + part);
  // One picture of each atlas the board and its bars draw from stands for the atlas (the
  // resources skip those made of pages).
  out.push_back(Mahjong::FacePath(MahjongTypes::wan, 1, tiles));
  out.push_back(Mahjong::BackPath(MahjongTypes::wan, tiles));
  out.push_back("Textures/Mahjong/Number/1");
  out.push_back("Textures/LevelUI/top_bar");
  // The ready dialog's visible pictures (Dialogs/ReadyDialog).
  for (const char* p : {"Textures/Dialogs/panel", "Textures/Dialogs/title_ribbon", "Textures/Dialogs/button_green"})
    out.push_back(p);
  return out;
}

void PrefetchLevelStart(eng::Engine& engine) {
  // The list is built inside the condition, so without a resources service the save file is not
  // even read.
  if (auto* res = engine.Service<eng::Resources>()) res->Prefetch(LevelStartPictures(GameDataManager::FilePath()));
}

}  // namespace tf
