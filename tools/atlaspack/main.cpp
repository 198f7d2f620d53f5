// atlaspack MANIFEST ASSET_DIR
// Packs groups of the generated pictures into atlases, one PNG each, so that sprites of one
// group draw from one texture and consecutive quads batch into one draw call. Writes
// ASSET_DIR/Textures/Atlases/<name>.png and the index ASSET_DIR/Textures/Atlases/index.json,
// which maps each picture's resource path to its atlas and rectangle. The single pictures stay
// where they are: the atlas is how they are drawn, not where they are found. A group marked
// "pages" gets its index entry alone: the game puts its pictures in use together itself.
//
// Each picture is framed by its own edge pixels, repeated kPad times outward, so that linear
// filtering at a sub-rectangle's edge reads what it would read at the edge of the picture
// alone; pictures start at multiples of kAlign, so halved copies of the atlas keep the
// pictures apart as halved copies of the pictures would.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

constexpr int kPad = 4;
constexpr int kAlign = 8;
constexpr int kMaxSide = 2048;

struct Picture {
  std::string path;  // resource path, no extension
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  int x = 0, y = 0;  // place in the atlas
};

bool ReadPng(const std::string& file, Picture& p) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, file.c_str())) return false;
  img.format = PNG_FORMAT_RGBA;
  p.w = (int)img.width;
  p.h = (int)img.height;
  p.rgba.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, p.rgba.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  return p.w > 0 && p.h > 0;
}

bool WritePng(const std::string& file, int w, int h, const std::vector<uint8_t>& rgba) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = (png_uint_32)w;
  img.height = (png_uint_32)h;
  img.format = PNG_FORMAT_RGBA;
  std::string tmp = file + ".tmp";
  if (!png_image_write_to_file(&img, tmp.c_str(), 0, rgba.data(), 0, nullptr)) return false;
  std::error_code ec;
  fs::rename(tmp, file, ec);
  return !ec;
}

int RoundUp(int v, int a) { return (v + a - 1) / a * a; }

// Shelves of pictures sorted by height, tallest first; returns the height used, or -1 when a
// picture does not fit the width.
int PackShelves(std::vector<Picture*>& pics, int width) {
  int x = kAlign, y = kAlign, shelf = 0;
  for (Picture* p : pics) {
    if (kAlign + p->w + kPad > width) return -1;
    if (x + p->w + kPad > width) {
      x = kAlign;
      y = RoundUp(y + shelf + 2 * kPad, kAlign);
      shelf = 0;
    }
    p->x = x;
    p->y = y;
    x = RoundUp(x + p->w + 2 * kPad, kAlign);
    shelf = std::max(shelf, p->h);
  }
  return RoundUp(y + shelf + kPad, kAlign);
}

// The narrowest square-ish atlas: the width of least area among multiples of 64.
bool Pack(std::vector<Picture*>& pics, int& outW, int& outH) {
  std::stable_sort(pics.begin(), pics.end(), [](const Picture* a, const Picture* b) { return a->h > b->h; });
  long best = -1;
  for (int w = 64; w <= kMaxSide; w += 64) {
    int h = PackShelves(pics, w);
    if (h < 0 || h > kMaxSide) continue;
    long area = (long)w * h;
    // Of equal areas, the squarer one.
    if (best < 0 || area < best || (area == best && std::max(w, h) < std::max(outW, outH))) {
      best = area;
      outW = w;
      outH = h;
    }
  }
  if (best < 0) return false;
  PackShelves(pics, outW);
  return true;
}

void Blit(std::vector<uint8_t>& atlas, int aw, const Picture& p) {
  for (int dy = -kPad; dy < p.h + kPad; ++dy) {
    int sy = std::clamp(dy, 0, p.h - 1);
    for (int dx = -kPad; dx < p.w + kPad; ++dx) {
      int sx = std::clamp(dx, 0, p.w - 1);
      std::memcpy(&atlas[((size_t)(p.y + dy) * aw + (p.x + dx)) * 4], &p.rgba[((size_t)sy * p.w + sx) * 4], 4);
    }
  }
}

// "Dir/*" is every picture in Dir (sorted), anything else one picture.
bool Expand(const std::string& root, const std::string& pattern, std::vector<std::string>& out, std::string& error) {
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, "/*") == 0) {
    std::string dir = pattern.substr(0, pattern.size() - 2);
    std::error_code ec;
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(root + "/" + dir, ec))
      if (e.is_regular_file() && e.path().extension() == ".png") found.push_back(dir + "/" + e.path().stem().string());
    if (ec || found.empty()) {
      error = "no pictures in '" + dir + "'";
      return false;
    }
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
    return true;
  }
  if (!fs::is_regular_file(root + "/" + pattern + ".png")) {
    error = "no picture '" + pattern + "'";
    return false;
  }
  out.push_back(pattern);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: atlaspack MANIFEST ASSET_DIR\n");
    return 2;
  }
  const std::string root = argv[2];
  nlohmann::json manifest;
  try {
    std::ifstream in(argv[1]);
    manifest = nlohmann::json::parse(in, nullptr, true, true);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "atlaspack: %s: %s\n", argv[1], ex.what());
    return 1;
  }
  const std::string outDir = "Textures/Atlases";
  fs::create_directories(root + "/" + outDir);
  nlohmann::json index = {{"padding", kPad}, {"atlases", nlohmann::json::array()}};
  std::set<std::string> packed;
  size_t total = 0;
  for (const auto& group : manifest.at("atlases")) {
    const std::string name = group.at("name").get<std::string>();
    std::vector<std::string> paths;
    for (const auto& pattern : group.at("sprites")) {
      std::string error;
      if (!Expand(root, pattern.get<std::string>(), paths, error)) {
        std::fprintf(stderr, "atlaspack: atlas '%s': %s\n", name.c_str(), error.c_str());
        return 1;
      }
    }
    // One picture, one place: the index could not say which atlas to draw it from.
    std::vector<Picture> pics(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      if (!packed.insert(paths[i]).second) {
        std::fprintf(stderr, "atlaspack: '%s' is in two atlases\n", paths[i].c_str());
        return 1;
      }
      pics[i].path = paths[i];
      if (!ReadPng(root + "/" + paths[i] + ".png", pics[i])) {
        std::fprintf(stderr, "atlaspack: '%s.png' is not a readable PNG\n", paths[i].c_str());
        return 1;
      }
    }
    std::vector<Picture*> order;
    for (auto& p : pics) order.push_back(&p);
    int w = 0, h = 0;
    if (!Pack(order, w, h)) {
      std::fprintf(stderr, "atlaspack: atlas '%s' does not fit %d x %d; split it\n", name.c_str(), kMaxSide, kMaxSide);
      return 1;
    }
    std::vector<uint8_t> atlas;
    if (!group.value("pages", false)) atlas.assign((size_t)w * h * 4, 0);
    nlohmann::json sprites = nlohmann::json::object();
    for (const auto& p : pics) {
      if (!atlas.empty()) Blit(atlas, w, p);
      sprites[p.path] = {p.x, p.y, p.w, p.h};
    }
    const std::string texture = outDir + "/" + name;
    // A group of pages is put together by the game from the pictures in use; its index entry
    // says which pictures go together, and no atlas picture is written.
    const bool pages = group.value("pages", false);
    if (pages) {
      fs::remove(root + "/" + texture + ".png");
    } else if (!WritePng(root + "/" + texture + ".png", w, h, atlas)) {
      std::fprintf(stderr, "atlaspack: cannot write '%s.png'\n", texture.c_str());
      return 1;
    }
    index["atlases"].push_back({{"texture", texture}, {"width", w}, {"height", h}, {"sprites", sprites}});
    if (pages) index["atlases"].back()["pages"] = true;
    else total += (size_t)w * h;
  }
  const std::string indexFile = root + "/" + outDir + "/index.json";
  {
    std::ofstream out(indexFile + ".tmp");
    out << index.dump(1) << "\n";
    if (!out) {
      std::fprintf(stderr, "atlaspack: cannot write '%s'\n", indexFile.c_str());
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(indexFile + ".tmp", indexFile, ec);
  if (ec) {
    std::fprintf(stderr, "atlaspack: cannot write '%s'\n", indexFile.c_str());
    return 1;
  }
  std::printf("atlaspack: %zu pictures in %zu atlases, %.1f MB of pixels\n", packed.size(), index["atlases"].size(),
              total * 4 / 1e6);
  return 0;
}
