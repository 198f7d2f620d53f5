#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/soft_raster.h"

#include <SDL2/SDL_render.h>

namespace eng {

// One frame's worth of submitted triangles, in submission order. Kept apart from any SDL
// renderer so that the null backend can hold a frame and rasterise it only when asked.
class DrawList {
 public:
  struct Cmd {
    int layer = 0;
    const Texture* texture = nullptr;
    uint64_t textureId = 0;
    std::weak_ptr<const bool> textureAlive;
    int firstVertex = 0, vertexCount = 0;
    int firstIndex = 0, indexCount = 0;
    bool clipped = false;
    ClipRect clip;
  };
  void Add(int layer, const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
           int indexCount, const ClipRect* clip);
  void Clear();
  bool empty() const { return cmds_.empty(); }
  const std::vector<Cmd>& cmds() const { return cmds_; }
  // Command indices ordered by layer, stable within a layer.
  std::vector<int> SortedOrder() const;
  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  void Swap(DrawList& o) noexcept;
  // The same triangles, textures, layers and clips as another list (so the same picture).
  bool SameAs(const DrawList& o) const;

 private:
  std::vector<Cmd> cmds_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
  bool sorted_ = true;
};

// What drawing one frame cost. Pixels are those written: clears included, each triangle counted
// for its part inside its clip and the picture (so a quad reaching far off screen counts what
// shows), overdraw counted every time.
struct DrawStats {
  int commands = 0;       // submitted commands drawn
  int geometryCalls = 0;  // SDL_RenderGeometry calls after batching
  int softRects = 0;      // rectangles drawn by the own rasteriser
  int cached = 0;         // commands shown from the picture kept from an earlier frame
  double pixels = 0;
};

// Draws a DrawList onto an SDL_Renderer: textures are uploaded on first use per renderer and
// freed once their Texture is gone; consecutive commands with one texture and clip are merged.
class SdlCanvas {
 public:
  explicit SdlCanvas(SDL_Renderer* r);
  ~SdlCanvas();
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // Drawing to a plain surface: upright rectangles are then drawn by the own rasteriser.
  void SetSoftTarget(SDL_Surface* s);
  // On: textures that can be read again from their files give up their pixels once uploaded.
  void SetReleaseSources(bool on);
  // Drawing a window also clears the bars a letterboxed picture leaves.
  void Draw(const DrawList& list, Color clear, bool window = false);
  // Frees uploads whose Texture no longer exists.
  void Sweep();
  // The same, when any texture has gone since the last sweep (Draw does this first).
  void SweepIfFreed();
  // Forgets the picture kept of what did not change (its texture's contents were lost).
  void InvalidateCache();
  int cachedTextures() const { return (int)cache_.size(); }
  // Bytes of the pictures held now: SDL's textures, the own rasteriser's copies (and their
  // halved ones), and the kept picture.
  size_t uploadedBytes() const;
  SDL_Renderer* sdl() const { return renderer_; }
  // Counts uploads made and dropped, so a caller sees when the set of pictures changed.
  uint64_t uploadChanges() const { return uploadChanges_; }
  // The cost of the last Draw.
  const DrawStats& stats() const { return stats_; }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;  // drawing to a surface: made on SDL's first use (SdlTexture)
    std::weak_ptr<const bool> alive;
    bool failed = false;     // the upload failed; not tried again
    bool sdlFailed = false;  // SDL's texture could not be made from the own copy
    std::vector<uint32_t> pixels;  // ARGB premultiplied, for the own rasteriser
    bool opaque = false;
    int w = 0, h = 0;
    // Halved copies, made when first drawn at half size or less, so shrunk pictures
    // stay smooth with one texel read a pixel.
    struct Level {
      std::vector<uint32_t> pixels;
      int w, h;
    };
    std::vector<Level> smaller;
    SoftPicture Picture(float texelsPerPixel);
  };
  Entry* Upload(const Texture& t);
  SDL_Texture* MakeSdlTexture(Uint32 format, const void* pixels, int w, int h);
  SDL_Texture* SdlTexture(Entry& e);
  void SetClip(const DrawList::Cmd& c);
  void BeginBatch(SDL_Texture* tex);
  void Flush();
  void AppendCommand(const Vertex* v, int nv, const int* idx, int ni, Entry* tex);
  bool AppendRect(const Vertex* v, const int* six, Entry* tex);
  void SnapToPixels(Vertex q[4], const Vertex& tl, const Vertex& tr, const Vertex& bl, float minX, float minY, float maxX,
                    float maxY) const;
  // Position in `order` of the last command that covers the target opaquely, or -1.
  int FirstSeen(const DrawList& list, const std::vector<int>& order, const ClipRect& target);
  // How many commands from `start` on are as they were (when the kept picture holds them, it
  // is shown and cacheValid_ stays set).
  size_t StillPrefix(const DrawList& list, const std::vector<int>& order, size_t start);
  void DrawRange(const DrawList& list, const std::vector<int>& order, size_t from, size_t to);
  bool StoreCache(int w, int h);
  bool BeginCacheTexture(int w, int h);
  void ShowCache();

  SDL_Renderer* renderer_;
  SoftSurface soft_;
  std::unordered_map<uint64_t, Entry> cache_;
  std::vector<SDL_Vertex> batchVerts_;
  std::vector<int> batchIdx_;
  SDL_Texture* batchTex_ = nullptr;
  bool batchClipped_ = false;
  ClipRect batchClip_;
  bool clipped_ = false;
  ClipRect clip_;
  bool sdlPending_ = false;
  std::vector<int> remap_;
  DrawStats stats_;
  ClipRect target_;
  bool releaseSources_ = false;
  bool uploadsRgba_ = false;  // the renderer takes RGBA bytes natively (GL does)
  bool sdlSoftware_ = false;  // SDL's own software renderer
  float scaleX_ = 1, scaleY_ = 1;  // logical to output pixels, for this frame
  uint64_t sweptAtFreed_ = 0;
  uint64_t uploadChanges_ = 0;
  // The picture of the commands that stayed the same, from the opaque one that covers the
  // screen on: pixels for the own rasteriser, a target texture for a window.
  std::vector<uint64_t> keys_, lastKeys_, cacheKeys_;
  bool cacheValid_ = false, noCache_ = false;
  std::vector<uint32_t> cachePixels_;
  SDL_Texture* cacheTexture_ = nullptr;
  int cacheW_ = 0, cacheH_ = 0;
};

// Pixels of the triangles of one command inside a rectangle, for DrawStats.
double CoveredPixels(const Vertex* v, const int* idx, int indexCount, const ClipRect& within);

// Off-screen software rendering to a surface: needs no display and no video initialisation.
// The picture of the last frame stays on the surface for screenshots and tests.
class SoftwareRenderer : public Renderer {
 public:
  SoftwareRenderer(int width, int height);
  ~SoftwareRenderer() override;

  bool ok() const { return renderer_ != nullptr; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  void DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount, const ClipRect* clip = nullptr) override;
  bool SaveScreenshot(const std::string& path) override;
  void OnEndOfFrame() override;

  // Draws the collected triangles now (OnEndOfFrame does this); the list is emptied.
  void Render();
  // Draws a given list (the null backend's last frame) without touching this frame's.
  void RenderList(const DrawList& list, Color clear);
  // The picture currently on the surface.
  Image Capture() const;
  int cachedTextures() const { return canvas_ ? canvas_->cachedTextures() : 0; }
  // The cost of the last frame drawn.
  const DrawStats& lastStats() const;
  SdlCanvas* canvas() const { return canvas_.get(); }

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlCanvas> canvas_;
  DrawList list_;
};

// Draws nothing. It keeps the last frame's submissions so that a screenshot can still be
// rasterised off-screen on request.
class NullRenderer : public Renderer {
 public:
  NullRenderer(int width, int height) : width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  void DrawTriangles(int layer, const Texture* texture, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount, const ClipRect* clip = nullptr) override;
  bool SaveScreenshot(const std::string& path) override;
  void OnEndOfFrame() override;
  // The last frame, rasterised with the software renderer.
  Image Capture() const;
  // Off: submissions are dropped and wantsDrawing() says so, for the fastest simulations;
  // screenshots then fail with a clear message.
  void SetKeepFrames(bool keep);
  bool wantsDrawing() const override { return keepFrames_; }
  const DrawList& lastFrame() const { return last_; }

 private:
  int width_, height_;
  DrawList current_, last_;
  bool keepFrames_ = true;
};

// Copies an SDL renderer's current target into an image (RGBA, rows top to bottom).
Image ReadRendererPixels(SDL_Renderer* r);
// Writes a picture as PNG, logging a clear reason on failure.
bool WriteScreenshot(const Image& img, const std::string& path);

}  // namespace eng
