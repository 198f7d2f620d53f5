/*
 * Drives the ImGui layer headless through whole frames, checking who gets the pointer and when
 * ImGui does any work. Subscribers to onGui run once per step while the layer is visible. An ImGui
 * window takes taps before the canvas beneath it; hidden or without subscribers, the layer starts
 * no ImGui frame.
 */
#include "engine/imgui/imgui_layer.h"

#include <imgui.h>

#include "ui_fixture.h"

using namespace uitest;

TEST(ImGuiOverlay, RunsHeadlessAndTakesThePointerOverItsWindows) {
  tf::test::Harness h(WindowOf(540, 960));
  auto* layer = h.engine().Service<ImGuiLayer>();
  ASSERT_NE(layer, nullptr);
  int frames = 0, imguiClicks = 0;
  layer->onGui.Add([&] {
    ++frames;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Console");
    if (ImGui::Button("Run", ImVec2(200, 100))) ++imguiClicks;
    ImGui::End();
  });
  Canvas* canvas = MakeCanvas();
  // A control under the ImGui window's corner.
  Button* b = MakeButton(canvas->gameObject(), "Under", {400, 400}, {0, 0}) ;
  // Anchored by its top-left corner at half scale, the 400-unit button covers pixels 0..200 both
  // ways, under the ImGui window. Both tap points, {60, 80} and {150, 150}, lie in the two of
  // them.
  RectOf(b->gameObject())->anchorMin = RectOf(b->gameObject())->anchorMax = {0, 1};
  RectOf(b->gameObject())->pivot = {0, 1};
  int clicks = 0;
  b->onClick.Add([&] { ++clicks; });

  // ImGui finds the hovered window among those already laid out, so some frames pass before the
  // tap.
  h.PointerMove({60, 80});
  h.Step(3);
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(layer->wantsPointer());
  h.Tap({60, 80});
  h.Step();
  EXPECT_EQ(imguiClicks, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(h.engine().input().worldPointerDown());
  // Headless: nothing drawn unless asked.
  EXPECT_EQ(layer->lastTriangleCount(), 0);
  layer->drawHeadless = true;
  h.Step();
  EXPECT_GT(layer->lastTriangleCount(), 0);

  // Hidden, it takes nothing.
  layer->visible = false;
  h.Step(2);
  h.Tap({150, 150});
  EXPECT_EQ(clicks, 1);
}

TEST(ImGuiOverlay, HiddenOrEmptyItBuildsNoFrame) {
  tf::test::Harness h(WindowOf(540, 960));
  auto* layer = h.engine().Service<ImGuiLayer>();
  ASSERT_NE(layer, nullptr);
  // ImGui's global calls act on the current context, so the layer's own is selected before its
  // frame count is read.
  ImGui::SetCurrentContext(layer->context());
  // Nobody draws in it: frames go by without ImGui counting them.
  int before = ImGui::GetFrameCount();
  h.Step(5);
  EXPECT_EQ(ImGui::GetFrameCount(), before);
  EXPECT_EQ(layer->fontTexture(), nullptr) << "no font before a frame is built";
  int shown = 0;
  layer->onGui.Add([&] { ++shown; });
  h.Step(2);
  EXPECT_EQ(shown, 2);
  ASSERT_NE(layer->fontTexture(), nullptr);
  EXPECT_GT(layer->fontTexture()->width(), 0);
  EXPECT_EQ(layer->fontTexture()->image.rgba.size(), (size_t)layer->fontTexture()->width() * layer->fontTexture()->height() * 4);
  EXPECT_EQ(ImGui::GetIO().Fonts->TexPixelsRGBA32, nullptr) << "ImGui's copies go once the texture has them";
  layer->visible = false;
  before = ImGui::GetFrameCount();
  h.Step(3);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(ImGui::GetFrameCount(), before);
  EXPECT_FALSE(layer->wantsPointer());
}
