/*
 * Runs the settings menu and two theme dialogs, which pause the game while enabled and resume it
 * when disabled. Their button handlers, registered by name in the Describe methods, change the
 * shared saved game data or the audio model, and theme and hint changes are also announced by an
 * event. The menu and the theme chooser then redraw themselves from the saved data. Hint and
 * vibration changes are saved at once, whereas a theme choice stays in memory until its dialog
 * closes.
 */
#include "game/level_ui/setting_menu.h"

#include "engine/layout/properties.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/widgets.h"
#include "game/app/scene_manager.h"
#include "game/persistence/game_data_manager.h"
#include "game/toolkit/audio/audio_manager.h"
#include "game/toolkit/dialog/floating_window.h"
#include "game/toolkit/localization/localization_manager.h"

namespace tf {

using eng::Object;

namespace {

GameData* Data() {
  GameDataManager* g = GameDataManager::Instance();
  return g ? &g->gameData : nullptr;
}
void Save() {
  if (GameDataManager* g = GameDataManager::Instance()) g->SaveData();
}
// Without saved data the player counts as being on level 1.
int Highest() {
  GameData* d = Data();
  return d ? d->highestLevelIndex : 1;
}

}  // namespace

// Tied to enabling rather than to Start and Close, so merely hiding the dialog resumes the game as
// well.
void PausingDialog::OnEnable() { EventManager::Emit(events::kPauseGame); }
void PausingDialog::OnDisable() { EventManager::Emit(events::kResumeGame); }

// ---------------------------------------------------------------- SettingMenu

void SettingMenu::OnEnable() { EventManager::Emit(events::kPauseGame); }
void SettingMenu::OnDisable() { EventManager::Emit(events::kResumeGame); }

// The menu unfolds from 30% of its height in 0.3 s; OutBack carries it slightly past full size
// before it settles.
void SettingMenu::Start() {
  if (Menu) {
    Menu->localScale = {1, 0.3f, 1};
    eng::DoScale(Menu, {1, 1, 1}, 0.3f).SetEase(eng::Ease::OutBack);
  }
  ShowSwitches();
}

// The saved flags say "disabled", so true picks the off sprite. Handlers call this after each
// change, because the pictures are not updated by the data itself.
void SettingMenu::ShowSwitches() {
  GameData* d = Data();
  if (!d) return;
  auto show = [](eng::ui::Image* img, bool off, const eng::SpritePtr& on, const eng::SpritePtr& offSprite) {
    if (!img) return;
    const eng::SpritePtr& s = off ? offSprite : on;
    // An unset sprite leaves the present picture in place; the colour below is set either way.
    if (s) img->sprite = s;
    // Without pictures of its own the switch still reads: off is dimmed.
    img->SetColor(off ? eng::Color{1, 1, 1, 0.35f} : eng::Color::White());
  };
  show(MusicButton, d->disableMusic, MusicOnSprite, MusicOffSprite);
  show(SoundButton, d->disableSound, SoundOnSprite, SoundOffSprite);
  show(HintNumberButton, d->disableShowNumberHit, HintOnSprite, HintOffSprite);
  show(VibrateButton, d->disableVibrate, VibrateOnSprite, VibrateOffSprite);
}

// With an audio manager the change goes through its model, and saving is not done here; without
// one the flag is flipped and saved directly. ShowSwitches reads disableMusic in both cases, so
// the model has to keep that flag in step for the switch to show the right state.
void SettingMenu::SwitchMusic() {
  if (AudioManager* a = AudioManager::Instance()) a->Model().SetIsBgmOpen(!a->Model().IsBgmOpen());
  else if (GameData* d = Data()) d->disableMusic = !d->disableMusic, Save();
  ShowSwitches();
}

void SettingMenu::SwitchSound() {
  if (AudioManager* a = AudioManager::Instance()) a->Model().SetIsSoundOpen(!a->Model().IsSoundOpen());
  else if (GameData* d = Data()) d->disableSound = !d->disableSound, Save();
  ShowSwitches();
}

// The event goes last, so a listener that reads the flag finds the new value.
void SettingMenu::SwichHint() {
  if (GameData* d = Data()) d->disableShowNumberHit = !d->disableShowNumberHit;
  Save();
  ShowSwitches();
  EventManager::Emit(events::kHintShowChange);
}

void SettingMenu::SwitchVibrate() {
  if (GameData* d = Data()) d->disableVibrate = !d->disableVibrate;
  Save();
  ShowSwitches();
}

// The life is taken before anything else, and without one the menu stays open and the game stays
// paused. The restart event is emitted while the menu is still active; the resume event follows
// from Close.
void SettingMenu::RestartGame() {
  if (!level::TakeLifeOrAskForOne()) return;
  EventManager::Emit(events::kRestartLevel);
  Close();
}

void SettingMenu::ShowHelp() {
  Close();
  // The help dialog comes with the settings and help work; until then the player is told.
  if (FloatingWindow* f = FloatingWindow::Instance()) f->Show(LocalizationManager::GetTextByTag("help_tip"));
}

// Closing first sends the menu's resume event before the theme dialog is asked for. In the other
// order that resume could undo the pause the dialog makes when it is enabled.
void SettingMenu::ShowThemeDialog() {
  Close();
  EventManager::Emit(events::kShowThemeDialog);
}

void SettingMenu::ReturnHome() {
  Close();
  SceneManager::LoadScene(level::kHomeSceneName);
}

void SettingMenu::Close() {
  // At once: the resume comes with the disable.
  object()->SetActive(false);
  Object::Destroy(object());
}

// ---------------------------------------------------------------- ThemeDialog

void ThemeDialog::Start() {
  // The unlock rules must be loaded before ShowState, which asks them which backgrounds are
  // locked. The base Start is called by hand because this override replaces it.
  config = ThemeConfig::Load();
  Dialog::Start();
  ShowState();
  SwitchTab("face");
}

// Buttons count from 0 and themes from 1, so themeIndex 3 lights "Select" on button 2. Empty
// button slots and missing children are skipped. Only the background buttons get their "lock"
// updated here.
void ThemeDialog::ShowState() {
  GameData* d = Data();
  if (!d) return;
  const int highest = d->highestLevelIndex;
  for (size_t i = 0; i < themeButtons.size(); ++i)
    if (Object* b = themeButtons[i] ? themeButtons[i]->gameObject() : nullptr)
      if (Object* sel = b->Find("Select")) sel->SetActive(d->themeIndex == (int)i + 1);
  for (size_t i = 0; i < bgThemeButtons.size(); ++i)
    if (Object* b = bgThemeButtons[i] ? bgThemeButtons[i]->gameObject() : nullptr) {
      if (Object* sel = b->Find("Select")) sel->SetActive(d->themeBGIndex == (int)i + 1);
      if (Object* lock = b->Find("lock")) lock->SetActive(!config.BgUnlocked((int)i + 1, highest));
    }
}

// A locked theme changes nothing and shows a tip with the level that opens it. An unlocked one is
// applied at once, but only in memory; CloseDialog does the saving.
void ThemeDialog::SwitchTheme(int t) {
  GameData* d = Data();
  if (!d) return;
  if (!config.FaceUnlocked(t, Highest())) {
    // Theme 2 reads entry 1 of the list. A number outside the list puts 0 in the tip instead of
    // reading past the end.
    int at = t >= 1 && t <= (int)config.face_unlock_levels.size() ? config.face_unlock_levels[t - 1] : 0;
    if (FloatingWindow* f = FloatingWindow::Instance())
      f->Show(LocalizationManager::GetTextByTag("unlock_theme", std::to_string(at)));
    return;
  }
  d->themeIndex = t;
  // The game mode depends on the face theme, so both are set before the event and listeners see a
  // matching pair.
  d->gameMode = GameData::GameModeForTheme(t);
  EventManager::Emit(events::kThemeChanged);
  ShowState();
}

// Works as SwitchTheme does, with the background's own unlock list and event, but leaves the game
// mode alone.
void ThemeDialog::SwitchBGTheme(int t) {
  GameData* d = Data();
  if (!d) return;
  if (!config.BgUnlocked(t, Highest())) {
    int at = t >= 1 && t <= (int)config.bg_unlock_levels.size() ? config.bg_unlock_levels[t - 1] : 0;
    if (FloatingWindow* f = FloatingWindow::Instance())
      f->Show(LocalizationManager::GetTextByTag("unlock_theme", std::to_string(at)));
    return;
  }
  d->themeBGIndex = t;
  EventManager::Emit(events::kBgThemeChanged);
  ShowState();
}

// Expects "face" or "bg"; another string would hide both contents and give both tabs the idle
// colour.
void ThemeDialog::SwitchTab(const std::string& type) {
  if (bgContent) bgContent->SetActive(type == "bg");
  if (faceContent) faceContent->SetActive(type == "face");
  if (faceTab) faceTab->SetColor(type == "face" ? eng::Color::White() : idleTabColor);
  if (bgTab) bgTab->SetColor(type == "bg" ? eng::Color::White() : idleTabColor);
}

// The flag makes a second press during the closing animation do nothing, so the save, the callback
// and the close happen once.
void ThemeDialog::CloseDialog() {
  if (closed_) return;
  closed_ = true;
  // Closing keeps the theme shown as the choice, and the rules go with it: a save from
  // earlier builds could hold theme 1 with the other rules.
  if (GameData* d = Data()) {
    d->selectedTheme = true;
    d->gameMode = GameData::GameModeForTheme(d->themeIndex);
  }
  Save();
  if (CloseCallback) {
    // Moved to a local first, so the callback can replace or clear CloseCallback without
    // destroying the function that is running. It is called before the closing sequence is
    // started.
    auto cb = std::move(CloseCallback);
    cb();
  }
  RunAction(Close());
}

// ---------------------------------------------------------------- NewThemeDialog

void NewThemeDialog::SetContent(int t, bool face) {
  // Kept for SwitchTheme, which applies this theme if the player accepts it.
  themeIndex = t;
  isFace = face;
  const auto& sprites = face ? faceThemeSprites : bgThemeSprites;
  // A sprite from the list comes first, theme t being entry t - 1. Failing that, a picture is
  // sought by name: face theme 3 gives "Textures/Dialogs/face_theme_3".
  eng::SpritePtr preview = t >= 1 && t <= (int)sprites.size() ? sprites[t - 1] : nullptr;
  if (!preview)
    if (eng::Resources* res = eng::TryRes()) {
      std::string path = std::string("Textures/Dialogs/") + (face ? "face_theme_" : "bg_theme_") + std::to_string(t);
      // The file is looked for first, so LoadSprite is called only when there is a picture. If
      // neither source has one, the image keeps the sprite it had.
      if (!res->FindFile(path, {".png"}).empty()) preview = res->LoadSprite(path);
    }
  if (themeImage && preview) themeImage->sprite = preview;
  if (titleLabel)
    titleLabel->SetText(LocalizationManager::GetTextByTag(face ? "new_face_theme_x" : "new_bg_theme_x", std::to_string(t)));
}

// Applies the offered theme without asking the unlock rules, so SetContent must be given one the
// player may use. It leaves closed_ for Hide to set: setting it here would make Hide return before
// saving and closing.
void NewThemeDialog::SwitchTheme() {
  if (closed_) return;
  if (GameData* d = Data()) {
    if (isFace) {
      d->themeIndex = themeIndex;
      d->gameMode = GameData::GameModeForTheme(themeIndex);
      EventManager::Emit(events::kThemeChanged);
    } else {
      d->themeBGIndex = themeIndex;
      EventManager::Emit(events::kBgThemeChanged);
    }
  }
  Hide();
}

// Serves both as the way out without switching and as the last step of SwitchTheme, so the save
// covers either case.
void NewThemeDialog::Hide() {
  if (closed_) return;
  closed_ = true;
  Save();
  RunAction(Close());
}

// ---------------------------------------------------------------- properties

void PausingDialog::Describe(eng::ClassBuilder<PausingDialog>& b) { b.Base<level::Dialog>(); }

// Anything that refers to these fields and handlers does so by the exact string, so "SwichHint"
// has to keep its spelling unless its users change too.
void SettingMenu::Describe(eng::ClassBuilder<SettingMenu>& b) {
  b.Field("Menu", &SettingMenu::Menu)
      .Field("MusicButton", &SettingMenu::MusicButton)
      .Field("SoundButton", &SettingMenu::SoundButton)
      .Field("HintNumberButton", &SettingMenu::HintNumberButton)
      .Field("VibrateButton", &SettingMenu::VibrateButton)
      .Field("MusicOnSprite", &SettingMenu::MusicOnSprite)
      .Field("MusicOffSprite", &SettingMenu::MusicOffSprite)
      .Field("SoundOnSprite", &SettingMenu::SoundOnSprite)
      .Field("SoundOffSprite", &SettingMenu::SoundOffSprite)
      .Field("HintOnSprite", &SettingMenu::HintOnSprite)
      .Field("HintOffSprite", &SettingMenu::HintOffSprite)
      .Field("VibrateOnSprite", &SettingMenu::VibrateOnSprite)
      .Field("VibrateOffSprite", &SettingMenu::VibrateOffSprite)
      .Handler("Close", &SettingMenu::Close)
      .Handler("ReturnHome", &SettingMenu::ReturnHome)
      .Handler("SwitchMusic", &SettingMenu::SwitchMusic)
      .Handler("SwitchSound", &SettingMenu::SwitchSound)
      .Handler("SwichHint", &SettingMenu::SwichHint)
      .Handler("SwitchVibrate", &SettingMenu::SwitchVibrate)
      .Handler("RestartGame", &SettingMenu::RestartGame)
      .Handler("ShowHelp", &SettingMenu::ShowHelp)
      .Handler("ShowThemeDialog", &SettingMenu::ShowThemeDialog);
}

// config and CloseCallback are not registered: Start loads the first, and code that wants to hear
// of the closing sets the second.
void ThemeDialog::Describe(eng::ClassBuilder<ThemeDialog>& b) {
  b.Base<PausingDialog>()
      .Field("themeButtons", &ThemeDialog::themeButtons)
      .Field("bgThemeButtons", &ThemeDialog::bgThemeButtons)
      .Field("faceContent", &ThemeDialog::faceContent)
      .Field("bgContent", &ThemeDialog::bgContent)
      .Field("faceTab", &ThemeDialog::faceTab)
      .Field("bgTab", &ThemeDialog::bgTab)
      .Field("idleTabColor", &ThemeDialog::idleTabColor)
      .Handler("SwitchTheme1", &ThemeDialog::SwitchTheme1)
      .Handler("SwitchTheme2", &ThemeDialog::SwitchTheme2)
      .Handler("SwitchTheme3", &ThemeDialog::SwitchTheme3)
      .Handler("SwitchTheme4", &ThemeDialog::SwitchTheme4)
      .Handler("SwitchBGTheme1", &ThemeDialog::SwitchBGTheme1)
      .Handler("SwitchBGTheme2", &ThemeDialog::SwitchBGTheme2)
      .Handler("SwitchBGTheme3", &ThemeDialog::SwitchBGTheme3)
      .Handler("SwitchBGTheme4", &ThemeDialog::SwitchBGTheme4)
      .Handler("ShowFaceTab", &ThemeDialog::ShowFaceTab)
      .Handler("ShowBgTab", &ThemeDialog::ShowBgTab)
      .Handler("CloseDialog", &ThemeDialog::CloseDialog);
}

// The preview sprite lists are not registered here, so unless code fills them SetContent takes its
// picture from the resources.
void NewThemeDialog::Describe(eng::ClassBuilder<NewThemeDialog>& b) {
  b.Base<PausingDialog>()
      .Field("themeImage", &NewThemeDialog::themeImage)
      .Field("titleLabel", &NewThemeDialog::titleLabel)
      .Handler("SwitchTheme", &NewThemeDialog::SwitchTheme)
      .Handler("Hide", &NewThemeDialog::Hide);
}

}  // namespace tf
