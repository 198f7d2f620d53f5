#pragma once
#include <string>

namespace tf {

// The logged-in player's record, held by App; the accounts work fills it out.
class LocalUserData {
 public:
  bool isLogin() const { return !token_.empty(); }
  void SetToken(std::string value) { token_ = std::move(value); }

 private:
  std::string token_;
};

}  // namespace tf
