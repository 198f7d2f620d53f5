#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

// Decoded pixels, RGBA8, rows top to bottom.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width == 0 || height == 0; }
  uint8_t* at(int x, int y) { return &rgba[((size_t)y * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }

  // Empty image (and a logged warning unless `warn` is false) when the file is missing or not a PNG.
  static Image LoadPng(const std::string& path, bool warn = true);
  static Image DecodePng(const uint8_t* data, size_t size);
  // The size from the PNG's header alone; false when it is missing, not a PNG or too large.
  static bool ReadPngSize(const std::string& path, int& width, int& height);
  bool SavePng(const std::string& path) const;  // atomic: temporary file, then rename
};

struct RectI {
  int x = 0, y = 0, w = 0, h = 0;
};

// Pixels a worker thread decodes ahead of their first use (Resources::Prefetch); whoever
// needs them first waits for them and takes them.
class PendingImage {
 public:
  void Set(Image img);
  // Waits, and moves the pixels out: an empty image when the decode failed or was taken before.
  Image Take();

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  bool done_ = false;
  Image image_;
};

// A texture: its pixels, kept so that headless rendering and screenshots need no GPU, and
// a backend-owned handle made on first draw.
struct Texture {
  // Mutable: a texture made from a file holds its size alone until something draws it
  // (EnsurePixels); a renderer that keeps its own copy lets the pixels go (ReleasePixels) and
  // they are read again from `file` when another one needs them.
  mutable Image image;
  mutable bool unreadable = false;  // `file` failed to decode; not tried again
  std::string path;      // resource path it was loaded from, if any
  std::string file;      // the PNG the pixels were decoded from, if any
  RectI part;            // the part of `file` it holds, when not the whole (w == 0)
  // The whole file being decoded ahead (a prefetch), while the resources keep it; the first
  // EnsurePixels of the file's textures takes it instead of decoding.
  std::weak_ptr<PendingImage> pending;
  // A page of pictures put together at run time: each piece is a PNG placed at its rectangle,
  // framed by its own edge pixels repeated kPiecePad times outward (so filtering at its edge
  // reads what it would read alone); the rest is clear. Read again from the files when needed.
  struct Piece {
    std::string file;
    RectI at;
  };
  static constexpr int kPiecePad = 4;
  std::vector<Piece> pieces;
  uint64_t id = 0;       // unique per texture, for batching
  void* backend = nullptr;  // e.g. SDL_Texture*, owned by the renderer that made it
  // Expires with the texture, so renderers can drop their uploads of it and never touch a freed one.
  std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
  // Textures destroyed so far in the process, so renderers know when their uploads need a sweep.
  static uint64_t FreedCount();
  int width() const { return image.width; }
  int height() const { return image.height; }
  static std::shared_ptr<Texture> FromImage(Image img, std::string path = {});
  // The PNG's size now, its pixels when first needed; nullptr when the header is unreadable.
  // With a part, only those texels (the part clamped to the picture; nullptr when that leaves
  // nothing).
  static std::shared_ptr<Texture> FromFile(const std::string& file, std::string path = {}, RectI part = {});
  // Frees the pixels, keeping the size, when they can be read again from `file` or the pieces.
  bool ReleasePixels() const;
  // Puts one more piece on a page, which grows to `height` rows when that is more (the width
  // stays, so the others keep their places). The contents changed, so the texture is renewed.
  void AddPiece(Piece p, int height);
  // A new id and life token: renderers drop their uploads of the old contents as if the texture
  // had been freed, and upload the new ones on the next draw.
  void Renew();
  // The pixels are there, read (again) from `file` when absent; false (logged once) when they
  // cannot be.
  bool EnsurePixels() const;
};
using TexturePtr = std::shared_ptr<Texture>;

// A region of a texture with a pivot (0..1 from the bottom-left, as sprites are placed in the
// world) and a pixel density; a nine-slice border in pixels (left, bottom, right, top).
struct Sprite {
  TexturePtr texture;
  RectI region;
  float pivotX = 0.5f, pivotY = 0.5f;
  float pixelsPerUnit = 100.f;
  int borderL = 0, borderB = 0, borderR = 0, borderT = 0;
  std::string name;
  // The picture's resource path; the texture's differs when the sprite is cut from an atlas.
  std::string path;
  // Sets the path, and the name as its last part ("Textures/UI/close" is "close").
  void SetPath(const std::string& p);
  // The whole texture as one sprite with the given pivot.
  static std::shared_ptr<Sprite> FromTexture(TexturePtr t, float pivotX = 0.5f, float pivotY = 0.5f,
                                             float pixelsPerUnit = 100.f);
  float widthUnits() const { return region.w / pixelsPerUnit; }
  float heightUnits() const { return region.h / pixelsPerUnit; }
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
