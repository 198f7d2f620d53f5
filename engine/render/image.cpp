#include "engine/render/image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"

namespace eng {
namespace {

// A hostile header can claim billions of pixels; refuse before allocating.
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= (size_t)w;
  }
  return true;
}

std::string DirOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

namespace {

// The pixels of a PNG whose header `img` has read, or an empty image; frees `img` either way.
Image FinishRead(png_image& img) {
  Image out;
  if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide ||
      (uint64_t)img.width * img.height > kMaxPixels) {
    png_image_free(&img);
    return out;
  }
  img.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&img);
    return out;
  }
  out.width = (int)img.width;
  out.height = (int)img.height;
  out.rgba = std::move(pixels);
  return out;
}

}  // namespace

Image Image::DecodePng(const uint8_t* data, size_t size) {
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return {};
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return {};
  return FinishRead(img);
}

Image Image::LoadPng(const std::string& path, bool warn) {
  // Read from the file as it is decoded: no copy of the compressed bytes is held meanwhile.
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    if (warn && ::access(path.c_str(), R_OK) != 0) Log::Warning("image: cannot open '" + path + "'");
    else if (warn) Log::Warning("image: '" + path + "' is not a readable PNG");
    png_image_free(&img);
    return {};
  }
  Image out = FinishRead(img);
  if (out.empty() && warn) Log::Warning("image: '" + path + "' is not a readable PNG");
  return out;
}

bool Image::ReadPngSize(const std::string& path, int& width, int& height) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  bool ok = png_image_begin_read_from_file(&img, path.c_str()) && img.width > 0 && img.height > 0 &&
            img.width <= kMaxSide && img.height <= kMaxSide && (uint64_t)img.width * img.height <= kMaxPixels;
  if (ok) {
    width = (int)img.width;
    height = (int)img.height;
  }
  png_image_free(&img);
  return ok;
}

bool Image::SavePng(const std::string& path) const {
  if (empty() || rgba.size() != (size_t)width * height * 4) {
    Log::Error("image: nothing valid to save to '" + path + "'");
    return false;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = (png_uint_32)width;
  img.height = (png_uint_32)height;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
    Log::Error(std::string("image: cannot encode '") + path + "': " + img.message);
    return false;
  }
  std::vector<uint8_t> encoded(size);
  if (!png_image_write_to_memory(&img, encoded.data(), &size, 0, rgba.data(), 0, nullptr)) {
    Log::Error(std::string("image: cannot encode '") + path + "': " + img.message);
    return false;
  }

  // Temporary file beside the target so the rename stays on one file system; a crash
  // leaves the old file or the new one.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    Log::Error("image: cannot create a temporary file for '" + path + "': " + std::strerror(errno));
    return false;
  }
  bool ok = WriteAll(fd, encoded.data(), size) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    Log::Error("image: cannot write '" + path + "': " + std::strerror(err));
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {
std::atomic<uint64_t> texturesFreed{0};
std::atomic<uint64_t> nextTextureId{1};

// Copies a decoded piece to its place with its frame; false (leaving it clear) when the file
// no longer has the size it had when placed.
bool BlitPiece(Image& page, const Texture::Piece& p, const Image& src) {
  if (src.width != p.at.w || src.height != p.at.h) return false;
  constexpr int pad = Texture::kPiecePad;
  for (int dy = -pad; dy < p.at.h + pad; ++dy) {
    const int y = p.at.y + dy;
    if (y < 0 || y >= page.height) continue;
    const int sy = std::clamp(dy, 0, p.at.h - 1);
    for (int dx = -pad; dx < p.at.w + pad; ++dx) {
      const int x = p.at.x + dx;
      if (x < 0 || x >= page.width) continue;
      std::memcpy(page.at(x, y), src.at(std::clamp(dx, 0, p.at.w - 1), sy), 4);
    }
  }
  return true;
}
}  // namespace

Texture::~Texture() { texturesFreed.fetch_add(1, std::memory_order_relaxed); }

uint64_t Texture::FreedCount() { return texturesFreed.load(std::memory_order_relaxed); }

std::shared_ptr<Texture> Texture::FromImage(Image img, std::string path) {
  auto t = std::make_shared<Texture>();
  t->image = std::move(img);
  t->path = std::move(path);
  t->id = nextTextureId.fetch_add(1, std::memory_order_relaxed);
  return t;
}

bool Texture::ReleasePixels() const {
  if ((file.empty() && pieces.empty()) || image.rgba.empty()) return false;
  std::vector<uint8_t>().swap(image.rgba);
  return true;
}

void Texture::Renew() {
  id = nextTextureId.fetch_add(1, std::memory_order_relaxed);
  alive = std::make_shared<const bool>(true);
  texturesFreed.fetch_add(1, std::memory_order_relaxed);
}

void Texture::AddPiece(Piece p, int height) {
  if (height > image.height) {
    image.height = height;
    // Rows follow one another, so the page grows at its end and the rest stays in place.
    if (!image.rgba.empty()) image.rgba.resize((size_t)image.width * image.height * 4, 0);
  }
  if (!image.rgba.empty() && !BlitPiece(image, p, Image::LoadPng(p.file)))
    Log::Warning("texture '" + path + "': '" + p.file + "' could not be read at its size");
  pieces.push_back(std::move(p));
  unreadable = false;
  Renew();
}

std::shared_ptr<Texture> Texture::FromFile(const std::string& file, std::string path, RectI part) {
  Image size;
  if (!Image::ReadPngSize(file, size.width, size.height)) return nullptr;
  if (part.w > 0 || part.h > 0) {
    int x0 = std::clamp(part.x, 0, size.width), y0 = std::clamp(part.y, 0, size.height);
    int x1 = std::clamp(part.x + part.w, x0, size.width), y1 = std::clamp(part.y + part.h, y0, size.height);
    if (x1 == x0 || y1 == y0) return nullptr;
    part = RectI{x0, y0, x1 - x0, y1 - y0};
    if (part.w == size.width && part.h == size.height) part = RectI{};
    else size = Image{part.w, part.h, {}};
  }
  auto t = FromImage(std::move(size), std::move(path));
  t->file = file;
  t->part = part;
  return t;
}

void PendingImage::Set(Image img) {
  {
    std::lock_guard lock(mu_);
    image_ = std::move(img);
    done_ = true;
  }
  ready_.notify_all();
}

Image PendingImage::Take() {
  std::unique_lock lock(mu_);
  ready_.wait(lock, [this] { return done_; });
  Image out = std::move(image_);
  image_ = Image{};  // empty, sizes too: whoever comes next decodes for itself
  return out;
}

bool Texture::EnsurePixels() const {
  if (!image.rgba.empty() || image.empty()) return !image.rgba.empty();
  if (unreadable) return false;
  if (!pieces.empty()) {
    Image page{image.width, image.height, std::vector<uint8_t>((size_t)image.width * image.height * 4, 0)};
    for (const Piece& p : pieces)
      if (!BlitPiece(page, p, Image::LoadPng(p.file)))
        Log::Warning("texture '" + path + "': '" + p.file + "' could not be read at its size");
    image.rgba = std::move(page.rgba);
    return true;
  }
  // The first texture of the file to need the decode ahead takes it, so that it is gone as soon
  // as that texture is cut or uploaded; another texture of the file decodes for itself.
  Image again;
  if (std::shared_ptr<PendingImage> ahead = pending.lock()) again = ahead->Take();
  // No decode ahead (or it was taken, or it failed): decoding here says why, as it always has.
  if (again.empty() && !file.empty()) again = Image::LoadPng(file);
  if (part.w > 0 && again.width >= part.x + part.w && again.height >= part.y + part.h) {
    // Only the part stays; the whole picture goes as soon as it is cut.
    Image cut{part.w, part.h, std::vector<uint8_t>((size_t)part.w * part.h * 4)};
    for (int y = 0; y < part.h; ++y)
      std::copy_n(again.at(part.x, part.y + y), (size_t)part.w * 4, cut.at(0, y));
    again = std::move(cut);
  }
  if (again.width != image.width || again.height != image.height) {
    Log::Warning("texture '" + path + "' could not be read from '" + file + "'");
    unreadable = true;  // warned once; the picture stays undrawn
    return false;
  }
  image.rgba = std::move(again.rgba);
  return true;
}

void Sprite::SetPath(const std::string& p) {
  path = p;
  auto slash = p.rfind('/');
  name = slash == std::string::npos ? p : p.substr(slash + 1);
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr t, float pivotX, float pivotY, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  if (t) {
    s->region = RectI{0, 0, t->width(), t->height()};
    s->SetPath(t->path);
  }
  s->texture = std::move(t);
  s->pivotX = pivotX;
  s->pivotY = pivotY;
  s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
  return s;
}

}  // namespace eng
