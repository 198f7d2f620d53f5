#include "engine/resources/resources.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {
namespace {

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

}  // namespace

Resources::Resources(std::string assetRoot) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(assetRoot.empty() ? "." : assetRoot, ec);
  root_ = ec ? assetRoot : abs.lexically_normal().string();
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (!std::filesystem::is_directory(root_, ec)) Log::Warning("resources: asset root '" + root_ + "' is not a directory");
}

bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

std::string Resources::FindFile(const std::string& path, std::initializer_list<const char*> exts) const {
  if (!IsSafePath(path)) {
    Log::Error("resources: refused path '" + path + "' (absolute or leaves the asset root)");
    return {};
  }
  std::string base = root_ + "/" + path;
  for (const char* ext : exts) {
    std::string file = base + ext;
    if (IsRegularFile(file)) return file;
  }
  return {};
}

std::shared_ptr<const nlohmann::json> Resources::LoadJson(const std::string& path) {
  if (auto it = json_.find(path); it != json_.end()) return it->second;
  std::shared_ptr<const nlohmann::json> result;
  std::string file = FindFile(path, {".json"});
  if (!file.empty()) {
    if (auto text = ReadFile(file)) {
      try {
        result = std::make_shared<const nlohmann::json>(nlohmann::json::parse(*text, nullptr, true, true));
      } catch (const nlohmann::json::exception& ex) {
        Log::Error("resources: '" + file + "' is not valid JSON: " + ex.what());
      }
    } else {
      Log::Error("resources: cannot read '" + file + "'");
    }
  }
  json_[path] = result;
  return result;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  if (auto it = text_.find(path); it != text_.end()) return it->second;
  std::optional<std::string> result;
  std::string file = FindFile(path, {"", ".txt", ".xml", ".json"});
  if (!file.empty()) {
    result = ReadFile(file);
    if (!result) Log::Error("resources: cannot read '" + file + "'");
  }
  text_[path] = result;
  return result;
}

TexturePtr Resources::LoadTexture(const std::string& path) {
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  TexturePtr result;
  std::string file = FindFile(path, {".png"});
  if (file.empty()) {
    if (IsSafePath(path)) Log::Warning("resources: no texture '" + path + "'");
  } else {
    Image img = Image::LoadPng(file);  // logs what is wrong with it
    if (!img.empty()) result = Texture::FromImage(std::move(img), path);
  }
  // Misses are remembered too, so a missing texture drawn every frame warns once.
  textures_[path] = result;
  return result;
}

SpritePtr Resources::LoadSprite(const std::string& path, float pivotX, float pivotY) {
  TexturePtr t = LoadTexture(path);
  if (!t) return nullptr;
  return Sprite::FromTexture(std::move(t), pivotX, pivotY);
}

std::string Resources::FindAudioFile(const std::string& path) const { return FindFile(path, {".wav", ".ogg"}); }

void Resources::RegisterTemplate(const std::string& path, Factory f) { templates_[path] = std::move(f); }

bool Resources::HasTemplate(const std::string& path) const { return templates_.count(path) > 0; }

Object* Resources::Instantiate(const std::string& path, Object* parent) {
  auto it = templates_.find(path);
  if (it == templates_.end() || !it->second) {
    Log::Warning("resources: no template '" + path + "'");
    return nullptr;
  }
  try {
    return it->second(parent);
  } catch (const std::exception& ex) {
    Log::Error("resources: template '" + path + "' threw: " + ex.what());
  } catch (...) {
    Log::Error("resources: template '" + path + "' threw an unknown exception");
  }
  return nullptr;
}

void Resources::ClearCache() {
  json_.clear();
  text_.clear();
  textures_.clear();
}

Resources& Res() {
  Resources* r = Engine::Get().Service<Resources>();
  if (!r) throw std::logic_error("the engine has no resources service");
  return *r;
}

Resources* TryRes() {
  Engine* e = Engine::TryGet();
  return e ? e->Service<Resources>() : nullptr;
}

SpritePtr OptionalSprite(const std::string& path, float pivotX, float pivotY) {
  Resources* r = TryRes();
  if (!r || r->FindFile(path, {".png"}).empty()) return nullptr;
  return r->LoadSprite(path, pivotX, pivotY);
}

}  // namespace eng
