#include <unistd.h>

#include <any>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/boot/boot.h"
#include "engine/demo/demo_scene.h"
#include "engine/render/graphics.h"
#include "game/app/launch_options.h"
#include "game/autoplay/autoplay_command.h"
#include "game/board/gallery_scenes.h"
#include "game/build_paths.h"
#include "game/board/level.h"
#include "game/board/level_context.h"
#include "game/toolkit/localization/localization_model.h"
#include "game/scenes/game_entry.h"
#include "game/scenes/screen_gallery.h"
#include "engine/resources/resources.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/storage/durable.h"
#include "game/scenes/game_state.h"
#endif

namespace {

// Content next to the program wins over the build tree it was made in.
std::string FindAssetDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = exe.parent_path() / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
  }
  return tf::build::AssetDir();
}

#ifdef __EMSCRIPTEN__
// The browser calls one frame at a time; the engine outlives main.
std::unique_ptr<eng::Engine> webEngine;

// The page keeps the data directory in the browser's database and copies it there when told.
void HandOverSaves() {
  EM_ASM(if (Module.tilefallSaveData) Module.tilefallSaveData(););
}

void WebFrame(void*) {
  webEngine->Step();
  if (eng::TakeDataWritten()) HandOverSaves();
  if (webEngine->quitRequested()) {
    emscripten_cancel_main_loop();
    webEngine->NotifyQuit();
    tf::ShutdownGame();
    webEngine.reset();
    if (eng::TakeDataWritten()) HandOverSaves();
  }
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
// For the page and its tests: the game's state as JSON (see GameStateJson).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilefall_state_json() {
  static std::string text;
  text = tf::GameStateJson().dump();
  return text.c_str();
}
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const char* nowVariable = std::getenv(tf::kNowVariable);
  tf::CliResult cli = tf::ParseCommandLine(args, nowVariable ? nowVariable : "");
  if (!cli.options) {
    std::fprintf(stderr, "tilefall: %s\n\n%s", cli.error.c_str(), tf::Usage().c_str());
    return 2;
  }
  tf::LaunchOptions opt = *cli.options;
  if (opt.help) {
    std::fputs(tf::Usage().c_str(), stdout);
    return 0;
  }
  if (opt.engine.assetDir.empty()) opt.engine.assetDir = FindAssetDir();
#ifdef __EMSCRIPTEN__
  // The page writes the whole data directory back to the browser's database after every save:
  // the log, which changes all the time, stays in memory (/tmp) and out of the player's storage.
  if (opt.engine.logDir.empty()) opt.engine.logDir = "/tmp";
  if (!opt.engine.dataDir.empty()) {
    // Logs that earlier versions kept with the saves.
    std::error_code ec;
    for (const char* old : {"/tilefall.log", "/tilefall.log.1"}) std::filesystem::remove(opt.engine.dataDir + old, ec);
  }
#endif
  // Autoplay boots an engine of its own for every game.
  if (opt.autoplay) return tf::autoplay::RunAutoplayCommand(opt, opt.engine.assetDir, stdout, stderr);

  if (opt.screen == "list") {
    for (const auto& path : tf::ListScreens(eng::Resources(opt.engine.assetDir))) std::printf("%s\n", path.c_str());
    return 0;
  }
  if (!opt.screen.empty() && !eng::Resources(opt.engine.assetDir).HasTemplate(opt.screen)) {
    std::fprintf(stderr, "tilefall: no template '%s'; --screen list prints them\n", opt.screen.c_str());
    return 2;
  }

#ifndef __EMSCRIPTEN__
  // The gallery's sample player (lives, coins) never reaches the player's own save.
  std::filesystem::path galleryData;
  if (!opt.screen.empty() && opt.engine.dataDir.empty()) {
    std::string dir = (std::filesystem::temp_directory_path() / "tilefall-gallery-XXXXXX").string();
    if (mkdtemp(dir.data())) opt.engine.dataDir = galleryData = dir;
  }
  struct RemoveAtExit {
    const std::filesystem::path& dir;
    ~RemoveAtExit() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  } removeGalleryData{galleryData};
#endif

  const bool levelAsked = opt.level > 0 || !opt.levelFile.empty();
  // A level start's first pictures are decoded while the window opens.
  if (levelAsked && opt.screen.empty() && opt.scene.empty()) opt.engine.beforeWindow = tf::PrefetchLevelStart;
  auto engine = eng::CreateEngine(opt.engine);
  if (opt.now) tf::ApplyStartTime(engine->clock(), *opt.now);
  if (!opt.lang.empty()) {
    // This run only: the player's stored choice is left as it is.
    if (!tf::LocalizationConfig::Instance().GetLanguage(opt.lang)) {
      std::string known;
      for (const auto& l : tf::LocalizationConfig::Instance().LanguageList) known += " " + l.LangaugeCode;
      std::fprintf(stderr, "tilefall: unknown language '%s'; the languages are%s\n", opt.lang.c_str(), known.c_str());
      return 2;
    }
    tf::LocalizationModel::SetLaunchLanguage(opt.lang);
  }
  tf::RegisterGame(*engine);
  eng::RegisterDemoScene(engine->scenes());
  tf::RegisterBoardGalleryScenes(engine->scenes());
  // A normal start opens the loading screen; --scene starts the same flow from another scene,
  // and --level or --level-file alone opens that level; --screen shows one template alone.
  // Over a data directory of its own the gallery shows the sample's player, else the player's.
  if (!opt.screen.empty()) tf::RegisterScreenGallery(*engine, opt.screen, cli.options->engine.dataDir.empty());
  const std::string start = !opt.screen.empty() ? tf::kScreenGalleryScene
                            : !opt.scene.empty()  ? opt.scene
                            : levelAsked          ? tf::kLevelSceneName
                                                  : "LoadingScene";
  if (!engine->scenes().IsRegistered(start)) {
    std::fprintf(stderr, "tilefall: no scene named '%s'\n", start.c_str());
    return 2;
  }
  std::any level;
  if (!opt.levelFile.empty()) {
    // A broken file is refused here, with its errors, rather than in a window that goes home.
    tf::LevelParseResult parsed = tf::LoadLevelFile(opt.levelFile);
    if (!parsed.ok()) {
      for (const auto& e : parsed.errors) std::fprintf(stderr, "tilefall: %s\n", e.c_str());
      return 2;
    }
    level = tf::LevelChoice::File(opt.levelFile);
  } else if (opt.level > 0) {
    level = tf::LevelChoice::Number(opt.level);
  }
  if (!tf::StartGame(*engine, start, std::move(level))) return 2;

#ifdef __EMSCRIPTEN__
  // The page's animation frames drive the loop; main returns and the runtime stays.
  webEngine = std::move(engine);
  emscripten_set_main_loop_arg(WebFrame, nullptr, 0, false);
  return 0;
#endif
  if (opt.frames >= 0)
    engine->RunFrames(opt.frames);
  else
    engine->Run();

  int rc = 0;
  if (!opt.screenshot.empty()) {
    auto* r = engine->Service<eng::Renderer>();
    if (!r || !r->SaveScreenshot(opt.screenshot)) {
      std::fprintf(stderr, "tilefall: could not save the screenshot to %s\n", opt.screenshot.c_str());
      rc = 1;
    }
  }
  engine->NotifyQuit();
  tf::ShutdownGame();
  return rc;
}
