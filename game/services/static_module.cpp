/*
 * Turns each coin gain into an event name and a text value, which Report logs first and then
 * passes to OnEvent's listeners.
 */
#include "game/services/static_module.h"

#include "game/core/ldebug.h"

namespace tf {

namespace {
void Report(const std::string& name, const std::string& value) {
  LDebug::Log("Analytics", name + " " + value);
  StaticModule::OnEvent.Invoke(name, value);
}
}  // namespace

void StaticModule::CoinGet(int count) { Report("Coin_Get", std::to_string(count)); }
void StaticModule::CoinGet(const std::string& position) { Report("Coin_Get_Position", position); }

}  // namespace tf
