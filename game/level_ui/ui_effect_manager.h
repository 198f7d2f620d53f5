#pragma once
#include <array>
#include <functional>

#include "engine/core/object.h"
#include "engine/seq/seq.h"

namespace eng::ui {
class Image;
}

namespace tf {

// The three-star reveal of the level-clear dialog: one star after another, each with its sound.
class StarEffect : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<StarEffect>& b);
  std::array<eng::ui::Image*, 3> stars{};  // hidden until revealed
  float delay = 0.35f;                  // seconds between stars
  std::function<void()> onDone;
  int revealed = 0;

  void Reveal(int count);
  void ResetStars();

 private:
  eng::Seq<> Run(int count);
  eng::SeqHandle run_;
};

// A firework: its child bursts flare up and fade one after another, over and over, while it is
// shown.
class Fireworks : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<Fireworks>& b);
  float period = 1.2f;  // seconds of one burst

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::Seq<> Run();
  eng::SeqHandle run_;
};

// The level's win effects: the star reveal and the two fireworks. One per scene; the static
// operations find it (or make an empty one).
class UIEffectManager : public eng::Component {
 public:
  static void Describe(eng::ClassBuilder<UIEffectManager>& b);
  StarEffect* StarEffectRef = nullptr;   // "StarEffect"
  eng::Object* FireWorks = nullptr;      // behind the level-clear dialog
  eng::Object* FireworksWin = nullptr;   // while the board clears after a win

  static void ShowWinStar(int count);
  static void HideWinStar();
  static void ShowFireworks();
  static void HideFireworks();
  static void ShowFireworksWin();
  static void HideFireworksWin();
  static UIEffectManager* Get();

  void HideAll();

 protected:
  void Start() override { HideAll(); }
};

}  // namespace tf
