/*
 * Routes a tip tag to the installed handler, or logs a warning.
 */
#include "game/app/player_tip.h"

#include "game/core/ldebug.h"

namespace tf {

void PlayerTip::Show(const std::string& tag) {
  if (handler_) {
    handler_(tag);
    return;
  }
  LDebug::LogWarning("PlayerTip", "no message view for '" + tag + "'");
}

}  // namespace tf
