#pragma once
#include <vector>

#include "platform/haptics/haptics.h"

namespace tf::test {

// Records every request, for tests and headless runs that check what would have vibrated.
class FakeHaptics : public IHaptics {
 public:
  bool Init() override {
    ++inits;
    return available;
  }
  void Release() override { ++releases; }
  bool Play(HapticKind kind) override {
    played.push_back(kind);
    return available;
  }

  bool available = true;  // whether the pretend device exists
  int inits = 0, releases = 0;
  std::vector<HapticKind> played;
};

}  // namespace tf::test
