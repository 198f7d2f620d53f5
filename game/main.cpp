#include <cstdio>

#include "engine/core/engine.h"

int main(int argc, char** argv) {
  eng::EngineOptions opt;
  eng::Engine engine(opt);
  engine.RunFrames(10);
  std::puts("ok");
  return 0;
}
