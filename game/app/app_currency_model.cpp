#include "game/app/app_currency_model.h"

#include "game/core/ldebug.h"

namespace tf {

void AppCurrencyModel::SetFromService(int coin, int cash, int diamond, int health) {
  coin_ = coin;
  catCoin_ = cash;
  gem_ = diamond;
  LDebug::Log("SetFromService coin:" + std::to_string(coin) + " cash:" + std::to_string(cash) +
              "  diamond:" + std::to_string(diamond) + ", health:" + std::to_string(health));
}

}  // namespace tf
