#pragma once

namespace tf {

// The facade for the outside services. For now it only makes the holder object that the
// adverts, reminders and attribution components will live on; none of those services is
// started yet, so nothing here reports one as ready.
class SDKManager {
 public:
  static void InitSDK();
  static bool HolderExists();
};

}  // namespace tf
