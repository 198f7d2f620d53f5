/*
 * Runs an ImGui context as an engine service, feeding it the engine's input and turning its draw
 * lists into renderer triangles. OnBeginFrame copies input and timing into ImGuiIO and opens a
 * frame. OnRender then runs the onGui handlers, closes that frame and hands the result to Submit;
 * frameOpen_ links the two. ImGui works on a global current context, so the constructor, the
 * queries and the text hook put back the context they found, while the two frame methods leave
 * ctx_ current.
 */
#include "engine/imgui/imgui_layer.h"

#include <SDL2/SDL_keycode.h>
#include <imgui.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/ui/event_system.h"
#include "engine/window/window.h"

namespace eng {

namespace {
// ImGui key slots and the engine (SDL) key codes behind them.
const std::pair<ImGuiKey, int> kKeys[] = {
    {ImGuiKey_Tab, SDLK_TAB},         {ImGuiKey_LeftArrow, SDLK_LEFT},   {ImGuiKey_RightArrow, SDLK_RIGHT},
    {ImGuiKey_UpArrow, SDLK_UP},      {ImGuiKey_DownArrow, SDLK_DOWN},   {ImGuiKey_PageUp, SDLK_PAGEUP},
    {ImGuiKey_PageDown, SDLK_PAGEDOWN}, {ImGuiKey_Home, SDLK_HOME},      {ImGuiKey_End, SDLK_END},
    {ImGuiKey_Insert, SDLK_INSERT},   {ImGuiKey_Delete, SDLK_DELETE},    {ImGuiKey_Backspace, SDLK_BACKSPACE},
    {ImGuiKey_Space, SDLK_SPACE},     {ImGuiKey_Enter, SDLK_RETURN},     {ImGuiKey_Escape, SDLK_ESCAPE},
    {ImGuiKey_KeyPadEnter, SDLK_KP_ENTER}, {ImGuiKey_A, SDLK_a},         {ImGuiKey_C, SDLK_c},
    {ImGuiKey_V, SDLK_v},             {ImGuiKey_X, SDLK_x},              {ImGuiKey_Y, SDLK_y},
    {ImGuiKey_Z, SDLK_z}};
}  // namespace

ImGuiLayer::ImGuiLayer() {
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ctx_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(ctx_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no files next to the program
  io.LogFilename = nullptr;
  // KeysDown is indexed by position in kKeys, not by SDL key code, because codes such as SDLK_LEFT
  // are far too large for that array. OnBeginFrame fills it with the same index, so the two loops
  // must stay in step.
  for (int i = 0; i < (int)(sizeof kKeys / sizeof kKeys[0]); ++i) io.KeyMap[kKeys[i].first] = i;
  ImGui::StyleColorsDark();
  if (prev) ImGui::SetCurrentContext(prev);
}

void ImGuiLayer::BuildFont() {
  // Made for the first frame built: an overlay never shown holds no font.
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  Image img;
  img.width = w;
  img.height = h;
  // The pixels belong to the font atlas and are freed by ClearTexData below, so the image takes
  // its own copy, four bytes per pixel.
  img.rgba.assign(pixels, pixels + (size_t)w * h * 4);
  font_ = Texture::FromImage(std::move(img), "imgui-font");
  // ImGui hands this pointer back as TextureId in the draw commands, where Submit casts it to a
  // Texture again. font_ has to stay alive as long as such commands are drawn.
  io.Fonts->SetTexID((ImTextureID)font_.get());
  // The texture has the pixels now; ImGui's own two copies would only wait.
  io.Fonts->ClearTexData();
}

ImGuiLayer::~ImGuiLayer() {
  // The window may already be gone here; the text hook dies with life_.
  if (ImGui::GetCurrentContext() == ctx_) ImGui::SetCurrentContext(nullptr);
  ImGui::DestroyContext(ctx_);
}

bool ImGuiLayer::wantsPointer() const {
  // While idle, ImGuiIO still holds the answer from the last frame that was built, so it must not
  // be read.
  if (!visible || idle_) return false;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx_);
  bool w = visible && ImGui::GetIO().WantCaptureMouse;
  ImGui::SetCurrentContext(prev);
  return w;
}

bool ImGuiLayer::wantsKeyboard() const {
  if (!visible || idle_) return false;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(ctx_);
  bool w = visible && ImGui::GetIO().WantCaptureKeyboard;
  ImGui::SetCurrentContext(prev);
  return w;
}

void ImGuiLayer::OnBeginFrame() {
  Engine& e = Engine::Get();
  // Hidden, or with nothing to show, the overlay costs nothing: no frame is built.
  if (!visible || onGui.empty()) {
    // Clears what the last built frame may have set; otherwise the event system would go on
    // treating the pointer as taken by the overlay.
    if (auto* es = ui::EventSystem::Current()) es->SetOverlayCapturesPointer(false);
    if (startedTextInput_)
      if (Window* w = e.Service<Window>()) w->StopTextInput();
    startedTextInput_ = false;
    idle_ = true;
    return;
  }
  ImGui::SetCurrentContext(ctx_);
  // The font atlas has to be built before NewFrame, which asserts on it.
  if (!font_) BuildFont();
  ImGuiIO& io = ImGui::GetIO();
  if (idle_) {
    // Back from rest: no stale press or key state from before.
    io.MouseDown[0] = false;
    releasePending_ = false;
    idle_ = false;
  }
  Renderer* r = e.Service<Renderer>();
  io.DisplaySize = ImVec2((float)(r ? r->width() : e.options().windowWidth), (float)(r ? r->height() : e.options().windowHeight));
  float dt = e.time().unscaledDeltaTime;
  // ImGui needs a positive step, so a zero or negative delta is replaced by a sixtieth of a
  // second.
  io.DeltaTime = dt > 0 ? dt : 1.f / 60.f;

  Input& in = e.input();
  // Decided before routing: a press over an ImGui window belongs to it, not the controls.
  bool overlayWants = visible && io.WantCaptureMouse;
  // WantCaptureMouse was worked out by the previous NewFrame, since this frame's has not run yet.
  if (auto* es = ui::EventSystem::Current()) es->SetOverlayCapturesPointer(overlayWants);
  io.MousePos = ImVec2(in.pointerPosition().x, in.pointerPosition().y);
  bool down = in.pointerHeld();
  // A press and release in one frame still reach ImGui as a click.
  if (releasePending_) {
    io.MouseDown[0] = false;
    releasePending_ = false;
  } else {
    // For a click that starts and ends within frame 1, pointerHeld is already false, yet ImGui is
    // told the button is down. Frame 2 then reports it up whatever the pointer does, and a new
    // press held since frame 2 shows from frame 3.
    io.MouseDown[0] = down || (in.pointerDown() && in.pointerUp());
    if (in.pointerDown() && in.pointerUp()) releasePending_ = true;
  }
  for (int i = 0; i < (int)(sizeof kKeys / sizeof kKeys[0]); ++i) io.KeysDown[i] = in.GetKey(kKeys[i].second);
  io.KeyCtrl = in.GetKey(SDLK_LCTRL) || in.GetKey(SDLK_RCTRL);
  io.KeyShift = in.GetKey(SDLK_LSHIFT) || in.GetKey(SDLK_RSHIFT);
  io.KeyAlt = in.GetKey(SDLK_LALT) || in.GetKey(SDLK_RALT);

  if (Window* w = e.Service<Window>()) {
    // Added once, on the first built frame that finds a window; textId_ remembers that it is done.
    if (!textId_)
      textId_ = w->textInput.Add(&life_, [this](const std::string& s) {
        ImGuiContext* prev = ImGui::GetCurrentContext();
        ImGui::SetCurrentContext(ctx_);
        if (ImGui::GetIO().WantTextInput) ImGui::GetIO().AddInputCharactersUTF8(s.c_str());
        ImGui::SetCurrentContext(prev);
      });
    // Text input is off unless a field wants it.
    if (io.WantTextInput && !w->textInputActive()) {
      w->StartTextInput(0, 0, 1, 1);
      // Remembers that this layer turned text input on. Input that was already active for someone
      // else leaves the flag false and is not stopped here.
      startedTextInput_ = true;
    } else if (!io.WantTextInput && startedTextInput_) {
      w->StopTextInput();
      startedTextInput_ = false;
    }
  }
  ImGui::NewFrame();
  frameOpen_ = true;
}

void ImGuiLayer::OnRender() {
  triangles_ = 0;
  if (!frameOpen_) return;
  ImGui::SetCurrentContext(ctx_);
  // The handlers are skipped if the overlay was hidden after the frame opened, but Render still
  // has to close what NewFrame began.
  if (visible) onGui.Invoke();
  ImGui::Render();
  frameOpen_ = false;
  Engine& e = Engine::Get();
  if (visible && (drawHeadless || e.Service<Window>())) Submit(ImGui::GetDrawData());
}

// Sends each non-empty draw command as its own triangle batch with its own clip rectangle, leaving
// out ImGui user callbacks.
void ImGuiLayer::Submit(ImDrawData* d) {
  Renderer* r = Engine::Get().Service<Renderer>();
  if (!r || !d) return;
  std::vector<Vertex> verts;
  std::vector<int> idx;
  for (int n = 0; n < d->CmdListsCount; ++n) {
    const ImDrawList* list = d->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      // Only the vertices this command uses.
      unsigned lo = UINT_MAX, hi = 0;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        unsigned v = list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      verts.clear();
      idx.clear();
      for (unsigned v = lo; v <= hi; ++v) {
        const ImDrawVert& iv = list->VtxBuffer[v];
        ImU32 c = iv.col;
        verts.push_back({iv.pos.x, iv.pos.y,
                         Color::FromRGBA8(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, (c >> 24) & 0xff), iv.uv.x, iv.uv.y});
      }
      // Indices are rebased to the copied range: with lo 40, the indices 40, 41, 42 become 0, 1,
      // 2.
      for (unsigned i = 0; i < cmd.ElemCount; ++i) idx.push_back((int)(list->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset - lo));
      // ImGui gives two corners, the renderer takes a corner and a size: (10, 20, 110, 70) becomes
      // x 10, y 20, width 100, height 50.
      ClipRect clip{(int)cmd.ClipRect.x, (int)cmd.ClipRect.y, (int)(cmd.ClipRect.z - cmd.ClipRect.x),
                    (int)(cmd.ClipRect.w - cmd.ClipRect.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      r->DrawTriangles(layers::kOverlay, (const Texture*)cmd.TextureId, verts.data(), (int)verts.size(), idx.data(),
                       (int)idx.size(), &clip);
      triangles_ += (int)idx.size() / 3;
    }
  }
}

}  // namespace eng
