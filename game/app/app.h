#pragma once
#include <functional>

#include "game/app/app_currency_model.h"
#include "game/app/app_model.h"
#include "game/app/local_user_data.h"
#include "game/app/scene_manager.h"
#include "game/core/singleton.h"
#include "game/app/system_group.h"
#include "game/persistence/game_static.h"

namespace tf {

// The root of the game: its models and the registry of game systems, for the whole process.
class App : public Singleton<App> {
 public:
  template <class T> T& GetSystem() { return SystemGroup.GetSystem<T>(); }
  // Registers the nine game systems in their fixed order (each Init runs at once).
  void InitSystem();
  void UnloadSystem();

  // The systems are defined in the libraries above this one (lives and rewards in meta, cats
  // in cats ...), so the game's entry tells App how to register them, before App is built.
  using SystemInstaller = std::function<void(tf::SystemGroup&)>;
  static void SetSystemInstaller(SystemInstaller installer) { installer_ = std::move(installer); }

 private:
  // Seeds the generator and fixes the frame rate before any model is built.
  struct Boot {
    Boot();
  } boot_;

 public:
  // Built in this order.
  tf::SystemGroup SystemGroup;
  tf::AppModel Model;
  tf::AppCurrencyModel CurrencyModel;
  tf::SceneManager SceneManager;
  tf::LocalUserData LocalUser;
  tf::GameStatic GameStatic;
  tf::AppRemoteConfig RemoteConfig;

 protected:
  void OnDispose() override;

 private:
  friend class Singleton<App>;
  App();
  static inline SystemInstaller installer_;
};

}  // namespace tf
