#pragma once
#include <functional>
#include <string>

namespace tf {

enum class AdvertKind { Interstitial, Rewarded };

// An advert network as the game's advert component drives it: start it, load one advert of a
// kind, ask whether one is loaded, show it. Results come back through the notices, on the
// main thread. A network that cannot serve adverts says so (a failed start, failed loads);
// it never reports an advert watched or a reward earned that did not happen.
class IAdverts {
 public:
  struct Notices {
    std::function<void(AdvertKind)> loaded;
    std::function<void(AdvertKind)> loadFailed;
    std::function<void(AdvertKind)> displayFailed;
    // The advert was closed; for a rewarded advert, `rewarded` says whether the reward was granted.
    std::function<void(AdvertKind, bool rewarded)> hidden;
  };

  virtual ~IAdverts() = default;
  // done(true) once the network is ready to load adverts.
  virtual void Initialize(std::function<void(bool ok)> done) = 0;
  virtual void SetNotices(Notices notices) = 0;
  virtual void Load(AdvertKind kind) = 0;
  virtual bool IsReady(AdvertKind kind) const = 0;
  // Shows the loaded advert of that kind; `placement` is the caller's name for where ("step-out").
  virtual void Show(AdvertKind kind, const std::string& placement) = 0;
  // The banner at the bottom and the medium rectangle; false when there is none to show.
  virtual bool SetBannerVisible(bool visible) = 0;
  virtual bool SetMRecVisible(bool visible) = 0;
};

// Stand-in until the desktop placeholder advert exists: it has nothing to show. It starts
// as not ready, every load fails (the caller's back-off applies) and a show is refused.
class NoAdverts : public IAdverts {
 public:
  void Initialize(std::function<void(bool ok)> done) override {
    if (done) done(false);
  }
  void SetNotices(Notices notices) override { notices_ = std::move(notices); }
  void Load(AdvertKind kind) override {
    if (notices_.loadFailed) notices_.loadFailed(kind);
  }
  bool IsReady(AdvertKind) const override { return false; }
  void Show(AdvertKind kind, const std::string&) override {
    if (notices_.displayFailed) notices_.displayFailed(kind);
  }
  bool SetBannerVisible(bool) override { return false; }
  bool SetMRecVisible(bool) override { return false; }

 private:
  Notices notices_;
};

}  // namespace tf
