// How a blast looks: the frames during a bomb and a magic ball differ from the board before
// them where the blast is, in its warm or rainbow light. Set TILEFALL_SHOTS to a folder to
// keep the frames.
#include <cstdlib>

#include "boost_fixture.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"

namespace tf::test {
namespace {

std::vector<std::string> Full(int rows, int cols) {
  std::vector<std::string> out;
  for (int r = rows - 1; r >= 0; --r) {
    std::string line;
    for (int c = 0; c < cols; ++c)
      line += (c ? " " : "") + std::string((r + c) % 2 ? "w" : "t") + std::to_string(1 + (r * 3 + c) % 9);
    out.push_back(line);
  }
  return out;
}

class BlastLook : public BoostScene {
 protected:
  eng::Image Shot(const std::string& name) {
    harness->Step();
    const char* keep = std::getenv("TILEFALL_SHOTS");
    std::string path = (keep ? std::string(keep) : harness->dataDir()) + "/" + name + ".png";
    auto* r = harness->engine().Service<eng::Renderer>();
    EXPECT_TRUE(r && r->SaveScreenshot(path));
    return eng::Image::LoadPng(path);
  }
  // Share of pixels in a square around a screen point that changed markedly between frames.
  static double Changed(const eng::Image& a, const eng::Image& b, eng::Vec2 at, int half) {
    int n = 0, changed = 0;
    for (int y = (int)at.y - half; y <= (int)at.y + half; ++y)
      for (int x = (int)at.x - half; x <= (int)at.x + half; ++x) {
        if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
        ++n;
        const uint8_t* p = a.at(x, y);
        const uint8_t* q = b.at(x, y);
        changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90;
      }
    return n ? (double)changed / n : 0;
  }
};

TEST_F(BlastLook, ABombBlastLightsUpItsThreeByThreeAndAMagicBallTheBoard) {
  Play(MakeLevel(Full(10, 10)));
  // Pieces under the boosts go, as a match would take them.
  for (auto [r, c] : {std::pair{4, 4}, {2, 7}, {7, 2}}) {
    Mahjong* m = board->mahjongs.Get(r, c);
    board->mahjongs.Set(r, c, nullptr);
    MahjongPool::ReturnMahjong(m);
  }
  Place(4, 4, BoostType::MagicBall);
  Place(2, 7, BoostType::Bomb);
  Place(7, 2, BoostType::MissileH);
  harness->StepSeconds(0.5);
  eng::Image before = Shot("board_with_boosts");
  ASSERT_FALSE(before.empty());

  eng::Vec2 bomb = CellScreen(2, 7);
  Tap(2, 7);
  harness->StepSeconds(0.42);
  eng::Image blast = Shot("bomb_blast");
  EXPECT_GT(Changed(before, blast, bomb, 40), 0.3) << "the blast covers the bomb's cells";
  EXPECT_LT(Changed(before, blast, CellScreen(8, 1), 20), 0.2) << "far from the bomb nothing changes yet";
  harness->StepSeconds(0.45);
  Shot("bomb_lightning");
  ASSERT_TRUE(Settle());

  eng::Vec2 ball = CellScreen(4, 4);
  harness->StepSeconds(0.5);
  eng::Image calm = Shot("before_magic_ball");
  Tap(4, 4);
  harness->StepSeconds(0.55);
  eng::Image magic = Shot("magic_ball_blast");
  EXPECT_GT(Changed(calm, magic, ball, 120), 0.3) << "the magic ball lights up the middle of the board";
  harness->StepSeconds(0.8);
  Shot("magic_ball_lightning");
  harness->StepSeconds(0.4);
  Shot("magic_ball_clearing");
  ASSERT_TRUE(Settle());
  Shot("after_magic_ball");
}

}  // namespace
}  // namespace tf::test
