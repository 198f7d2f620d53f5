#pragma once
#include "engine/core/object.h"

namespace tf {

// The basic scene's starter: keeps the scene's managers for good, loads the balances, starts
// the outside services and brings back the scene the game started in.
class BasicComponent : public eng::Component {
 protected:
  void Start() override;
};

// Stands in for a scene whose content is built by later work; it only says where we are.
class ScenePlaceholder : public eng::Component {
 public:
  explicit ScenePlaceholder(std::string sceneName) : sceneName_(std::move(sceneName)) {}
  const std::string& sceneName() const { return sceneName_; }
  // Until the loading screen exists, its placeholder leads to the home screen after this many
  // seconds.
  static constexpr float kForwardDelay = 1.0f;

 protected:
  void Start() override;
  void Update() override;

 private:
  std::string sceneName_;
  float waited_ = 0;
  bool forwarded_ = false;
};

}  // namespace tf
