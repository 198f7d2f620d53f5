#pragma once
#include <functional>
#include <string>

namespace tf {

// The short floating message a refused purchase shows ("out_of_coin_tip"). The message view
// lives in the toolkit above this library, so the game's entry hands in how to show one.
class PlayerTip {
 public:
  using Handler = std::function<void(const std::string& tag)>;
  static void SetHandler(Handler h) { handler_ = std::move(h); }
  // Shows the localized text of the tag; without a handler it is only logged.
  static void Show(const std::string& tag);

 private:
  static inline Handler handler_;
};

}  // namespace tf
