#pragma once
#include <string>
#include <vector>

#include "platform/adverts/adverts.h"

namespace tf::test {

// A scriptable advert network: a test says what is loaded and how a show ends, and reads
// what the game asked for.
class FakeAdverts : public IAdverts {
 public:
  bool initOk = true;
  bool interstitialReady = false, rewardedReady = false;
  bool loadSucceeds = true;
  // How the next rewarded show ends: watched to the end (reward granted) or closed early.
  bool rewardGranted = true;
  bool bannerAvailable = true;

  int loads[2] = {0, 0};
  std::vector<std::string> shown;  // placements, in order
  bool bannerVisible = false, mrecVisible = false;

  void Initialize(std::function<void(bool ok)> done) override {
    if (done) done(initOk);
  }
  void SetNotices(Notices n) override { notices = std::move(n); }
  void Load(AdvertKind kind) override {
    ++loads[(int)kind];
    if (loadSucceeds) {
      Ready(kind) = true;
      if (notices.loaded) notices.loaded(kind);
    } else if (notices.loadFailed) {
      notices.loadFailed(kind);
    }
  }
  bool IsReady(AdvertKind kind) const override {
    return kind == AdvertKind::Interstitial ? interstitialReady : rewardedReady;
  }
  void Show(AdvertKind kind, const std::string& placement) override {
    if (!IsReady(kind)) {
      if (notices.displayFailed) notices.displayFailed(kind);
      return;
    }
    Ready(kind) = false;
    shown.push_back(placement);
    if (notices.hidden) notices.hidden(kind, kind == AdvertKind::Rewarded && rewardGranted);
  }
  bool SetBannerVisible(bool v) override {
    bannerVisible = v && bannerAvailable;
    return bannerAvailable;
  }
  bool SetMRecVisible(bool v) override {
    mrecVisible = v && bannerAvailable;
    return bannerAvailable;
  }

  Notices notices;

 private:
  bool& Ready(AdvertKind kind) { return kind == AdvertKind::Interstitial ? interstitialReady : rewardedReady; }
};

}  // namespace tf::test
