#pragma once
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/image.h"
#include "game/level_ui/level_dialog.h"
#include "game/level_ui/ui_manager.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace tf {

// Pauses the level while it is up ("pause-game" when enabled, "resume-game" when it goes).
class PausingDialog : public level::Dialog {
 public:
  static void Describe(eng::ClassBuilder<PausingDialog>& b);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The in-level pause menu: restart, home, help, themes, and the four switches.
class SettingMenu : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<SettingMenu>& b);
  eng::Object* Menu = nullptr;
  eng::ui::Image* MusicButton = nullptr;
  eng::ui::Image* SoundButton = nullptr;
  eng::ui::Image* HintNumberButton = nullptr;
  eng::ui::Image* VibrateButton = nullptr;
  eng::SpritePtr MusicOnSprite, MusicOffSprite, SoundOnSprite, SoundOffSprite, HintOnSprite, HintOffSprite,
      VibrateOnSprite, VibrateOffSprite;

  void Close();
  void ReturnHome();
  void SwitchMusic();
  void SwitchSound();
  void SwichHint();
  void SwitchVibrate();
  void RestartGame();
  void ShowHelp();
  void ShowThemeDialog();
  void ShowSwitches();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
};

// Choosing the tile and background themes (the tile theme also sets the game mode).
class ThemeDialog : public PausingDialog {
 public:
  static void Describe(eng::ClassBuilder<ThemeDialog>& b);
  std::vector<eng::ui::Button*> themeButtons;    // theme i + 1; each has a child "Select"
  std::vector<eng::ui::Button*> bgThemeButtons;  // each has "Select" and "lock"
  eng::Object* faceContent = nullptr;
  eng::Object* bgContent = nullptr;
  // The two tab buttons: the one whose page is not shown is faded, so the open one stands out.
  eng::ui::Image* faceTab = nullptr;
  eng::ui::Image* bgTab = nullptr;
  eng::Color idleTabColor{1, 1, 1, 0.5f};
  std::function<void()> CloseCallback;
  ThemeConfig config;

  void SwitchTheme(int index);
  void SwitchBGTheme(int index);
  void SwitchTab(const std::string& type);
  void CloseDialog();
  void ShowState();
  void SwitchTheme1() { SwitchTheme(1); }
  void SwitchTheme2() { SwitchTheme(2); }
  void SwitchTheme3() { SwitchTheme(3); }
  void SwitchTheme4() { SwitchTheme(4); }
  void SwitchBGTheme1() { SwitchBGTheme(1); }
  void SwitchBGTheme2() { SwitchBGTheme(2); }
  void SwitchBGTheme3() { SwitchBGTheme(3); }
  void SwitchBGTheme4() { SwitchBGTheme(4); }
  void ShowFaceTab() { SwitchTab("face"); }
  void ShowBgTab() { SwitchTab("bg"); }

 protected:
  void Start() override;

 private:
  bool closed_ = false;
};

// Announces the theme the level unlocks: use it now, or keep the current one.
class NewThemeDialog : public PausingDialog {
 public:
  static void Describe(eng::ClassBuilder<NewThemeDialog>& b);
  // Previews, entry t - 1 for theme t; filled from the theme pictures when not given.
  std::vector<eng::SpritePtr> faceThemeSprites, bgThemeSprites;
  eng::ui::Text* titleLabel = nullptr;
  eng::ui::Image* themeImage = nullptr;
  bool isFace = true;
  int themeIndex = 1;

  void SetContent(int themeIndex, bool isFace);
  void SwitchTheme();
  void Hide();

 private:
  bool closed_ = false;
};

}  // namespace tf
