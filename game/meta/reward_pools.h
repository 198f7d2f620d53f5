#pragma once

namespace tf {

class PoolManager;

// The pools of the flying reward pieces: "CoinEffectObject", "GemEffectObject", "CashEffectObject".
void AddRewardEffectPools(PoolManager& pools);

}  // namespace tf
