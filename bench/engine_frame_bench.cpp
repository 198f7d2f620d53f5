// One frame of the update loop with 1,000 active objects whose components do a little work
// and 500 running tweens (budget: under 1 ms a frame on one core). The time per iteration is
// the time per frame.
#include "bench_support.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/boot/boot.h"
#include "engine/seq/seq.h"
#include "engine/tween/tween.h"

namespace {

struct Bobber : eng::Component {
  float phase = 0;
  void Update() override {
    phase += eng::GameTime().deltaTime;
    object()->localRotation = std::sin(phase * 3.f) * 5.f;
  }
};

eng::Seq<> Pulse(eng::Object* o) {
  for (;;) {
    co_await eng::WaitSeconds(0.25f);
    o->localPosition.z = -o->localPosition.z;
  }
}

void FrameLoop(benchmark::State& state, int sequences) {
  bench::ScratchDir dir;
  eng::EngineOptions opt;  // headless, manual clock
  opt.dataDir = dir.path;
  auto engine = eng::CreateEngine(opt);
  std::vector<eng::Object*> objs;
  eng::Object* root = eng::Object::Create("root");
  for (int i = 0; i < 1000; ++i) {
    eng::Object* o = eng::Object::Create("o" + std::to_string(i), i % 10 ? objs[i / 10 * 10] : root);
    o->AddComponent<Bobber>()->phase = i * 0.01f;
    objs.push_back(o);
  }
  for (int i = 0; i < 500; ++i) {
    eng::Object* o = objs[i * 2];
    if (i % 2)
      eng::DoLocalMove(o, {i * 0.01f, 1, 0}, 1.5f).SetLoops(-1, eng::LoopType::Yoyo).SetEase(eng::Ease::InOutSine);
    else
      eng::DoScale(o, 1.2f, 0.7f).SetLoops(-1, eng::LoopType::Yoyo).SetEase(eng::Ease::OutBack);
  }
  for (int i = 0; i < sequences; ++i) eng::StartSeq(objs[i * 2 + 1], Pulse(objs[i * 2 + 1]));
  engine->RunFrames(2);  // past Start and the tweens' first frame
  for (auto _ : state) engine->Step();
  state.counters["tweens"] = engine->Service<eng::Tweens>()->ActiveCount();
  state.counters["sequences"] = engine->Service<eng::Sequences>()->RunningCount();
  engine.reset();
  std::error_code ec;
  if (!opt.dataDir.empty()) std::filesystem::remove_all(opt.dataDir, ec);
}

void BM_EngineFrame(benchmark::State& state) { FrameLoop(state, 0); }
void BM_EngineFrameWithSequences(benchmark::State& state) { FrameLoop(state, 500); }

}  // namespace

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameWithSequences)->Unit(benchmark::kMicrosecond);
