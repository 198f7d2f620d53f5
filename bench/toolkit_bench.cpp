// Costs of the shared services the board leans on during a busy moment: taking and giving
// back pooled copies (sound emitters, flying coins), a burst of sound effects, and looking
// up localized texts with arguments.
#include "bench_support.h"
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/boot/boot.h"
#include "game/toolkit/audio/audio_player.h"
#include "game/toolkit/localization/localization_manager.h"
#include "game/toolkit/pool/pool_manager.h"

namespace {

struct BenchEngine {
  BenchEngine() : engine(eng::CreateEngine(bench::HeadlessOptions(dir))) {}
  ~BenchEngine() {
    engine->NotifyQuit();
    engine.reset();
  }
  bench::ScratchDir dir;
  std::unique_ptr<eng::Engine> engine;
};

eng::Object* Coin(eng::Object* parent) {
  eng::Object* o = eng::Object::Create("Coin", parent);
  o->AddComponent<tf::RecyclableObject>();
  return o;
}

// Twenty copies taken and given back, as one burst of flying coins.
void BM_PoolBurst(benchmark::State& state) {
  BenchEngine b;
  tf::PoolManager* pools = tf::PoolManager::Instance();
  pools->AddPool({"CoinEffectObject", &Coin, 20});
  eng::Object* taken[20];
  for (auto _ : state) {
    for (auto*& o : taken) o = pools->CreateObject("CoinEffectObject");
    for (auto* o : taken) pools->FreeObject("CoinEffectObject", o);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}

// Ten effects in one frame (a chain clearing), emitters returned on time.
void BM_SoundEffectBurst(benchmark::State& state) {
  BenchEngine b;
  tf::AudioPlayer::Instance();
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) tf::AudioPlayer::PlayDestroyMahjong();
    b.engine->Step();
    tf::PoolManager::Instance()->FreeAllOfID("SoundPoint");
  }
  state.SetItemsProcessed(state.iterations() * 10);
}

void BM_TextWithArguments(benchmark::State& state) {
  BenchEngine b;
  tf::LocalizationManager* m = tf::LocalizationManager::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(m->Model().GetTextByTag("level_chest_tips", 12));
}

}  // namespace

BENCHMARK(BM_PoolBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundEffectBurst)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextWithArguments);
