#pragma once
#include <memory>

#include "platform/platform.h"
#include "support/fakes/fake_adverts.h"
#include "support/fakes/fake_analytics.h"
#include "support/fakes/fake_haptics.h"

namespace tf::test {

// Every outside service as a fake. Install it on the engine before the game starts (in the
// harness's setup) and keep this object to script the fakes and read what they were asked.
struct FakePlatform {
  std::shared_ptr<FakeHaptics> haptics = std::make_shared<FakeHaptics>();
  std::shared_ptr<FakeAdverts> adverts = std::make_shared<FakeAdverts>();
  std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();

  Platform& Install(eng::Engine& engine) const {
    Platform p;
    p.haptics = haptics;
    p.adverts = adverts;
    p.analytics = analytics;
    return Platform::Install(engine, std::move(p));
  }
};

}  // namespace tf::test
