#pragma once
#include "game/core/singleton.h"
#include "game/persistence/persistence_data.h"

namespace tf {

// How often and for how long the game was away (in the background or closed).
struct OfflineManagerModel {
  OfflineManagerModel();
  PersistenceData<int> OfflineTime;
  PersistenceData<int> LastOffLineTimeStamp;
  int LastBackTimeStamp = 0;
  // Seconds between the last leave and the last return; negative when the clock was turned
  // back, and passed on as it is.
  int LastOffLineDuration = 0;
};

class OfflineManager : public MonoSingleton<OfflineManager> {
 public:
  OfflineManagerModel& Model() { return *model_; }

 protected:
  void HandleWake() override;
  void OnApplicationPause(bool paused) override;
  void HandleApplicationQuit() override;

 private:
  void Leave();
  void Return();
  std::unique_ptr<OfflineManagerModel> model_;
  bool away_ = false;
};

}  // namespace tf
