/*
 * Finds asset files under one root and turns them into cached JSON, text, textures, sprites,
 * layouts and objects. FindFile is the common gate: it refuses paths that leave the root and tries
 * extensions in order. LoadSprite chooses between a run-time page, a packed atlas and the
 * picture's own file, all of which end in the texture cache, where idle textures are trimmed to a
 * budget. Prefetch decodes pictures ahead on worker threads, and LoadTexturePart attaches those
 * results. Everything but the decoding itself works on unguarded members, so calls must come from
 * one thread at a time.
 */
#include "engine/resources/resources.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/layout/layout.h"

namespace eng {
namespace {

bool IsRegularFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Nullopt means the file could not be opened or read; an empty file gives an empty string.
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
  // If no absolute path can be formed, the root is kept as given. A missing root is only warned
  // about, and later lookups simply find nothing.
  root_ = ec ? assetRoot : abs.lexically_normal().string();
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  if (!std::filesystem::is_directory(root_, ec)) Log::Warning("resources: asset root '" + root_ + "' is not a directory");
}

// The workers must be joined first, because destroying a joinable std::thread ends the program.
Resources::~Resources() { WaitForPrefetches(); }

// Counts decodes held here that no texture load has asked for.
size_t Resources::UntakenPrefetches() const {
  return std::count_if(prefetched_.begin(), prefetched_.end(), [](const auto& p) { return !p.second.taken; });
}

void Resources::WaitForPrefetches() {
  for (auto& t : prefetchWorkers_) t.join();
  prefetchWorkers_.clear();
}

// Starts decoding on a few workers and returns without waiting for them, though it does wait for
// those of an earlier call.
void Resources::Prefetch(const std::vector<std::string>& paths) {
#ifndef __EMSCRIPTEN__
  struct Job {
    std::string file;
    std::shared_ptr<PendingImage> out;
    std::uintmax_t bytes;
  };
  // Shared by the workers, each of which holds a reference, so it outlives this call. The job list
  // is not changed once they start, and the atomic index hands each job to exactly one of them.
  struct Queue {
    std::vector<Job> jobs;
    std::atomic<size_t> next{0};
  };
  auto queue = std::make_shared<Queue>();
  for (const auto& path : paths) {
    std::string texture = path;
    if (atlasesEnabled_)
      if (const AtlasIndex::Place* at = Atlases().Find(path)) {
        // A page is put together from the pictures in use, each read as it is added.
        if (at->pages) continue;
        // Pictures of one atlas all turn into the atlas's texture, which the prefetched_ check
        // below then queues once.
        texture = *at->texture;
      }
    // Also skips textures remembered as missing.
    if (textures_.count(texture)) continue;
    std::string file = FindFile(texture, {".png"});
    if (file.empty() || prefetched_.count(file)) continue;
    std::error_code ec;
    auto bytes = std::filesystem::file_size(file, ec);
    auto out = std::make_shared<PendingImage>();
    // Entered before the decode has begun, so a texture loaded meanwhile can already attach to the
    // pending result.
    prefetched_[file] = Prefetched{out};
    queue->jobs.push_back({file, out, ec ? 0 : bytes});
  }
  if (queue->jobs.empty()) return;
  // Workers of an earlier call are done or nearly so; they are not kept around.
  WaitForPrefetches();
  // The biggest first, so that the workers finish close together.
  std::sort(queue->jobs.begin(), queue->jobs.end(), [](const Job& a, const Job& b) { return a.bytes > b.bytes; });
  // hardware_concurrency may return 0, and the floor of 2 then still leaves one worker. With 8
  // cores and 2 jobs there are 2 workers; with 8 cores and 10 jobs there are 3.
  unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  size_t workers = std::min<size_t>({3, cores - 1, queue->jobs.size()});
  for (size_t i = 0; i < workers; ++i)
    prefetchWorkers_.emplace_back([queue] {
      // Quiet: a picture that fails here is decoded again where it is drawn, which says why.
      for (size_t j; (j = queue->next.fetch_add(1)) < queue->jobs.size();)
        queue->jobs[j].out->Set(Image::LoadPng(queue->jobs[j].file, false));
    });
#else
  (void)paths;
#endif
}

// Compares whole segments, so "a/../b" is refused while "a..b" passes. An embedded NUL is refused
// because it would cut the name short once passed on as a C string.
bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // The last segment sets start to size + 1, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The first extension that names a regular file wins, so the order in exts is a preference. An
// empty result means refused or not found; only a refusal is logged here.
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

// A failed load is cached as null, so a bad file is read and logged once until ClearCache.
std::shared_ptr<const nlohmann::json> Resources::LoadJson(const std::string& path) {
  if (auto it = json_.find(path); it != json_.end()) return it->second;
  std::shared_ptr<const nlohmann::json> result;
  std::string file = FindFile(path, {".json"});
  if (!file.empty()) {
    if (auto text = ReadFile(file)) {
      try {
        // The last two flags make the parser throw on errors and accept comments in the file.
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
  // The empty extension comes first, so a path that already names its file exactly wins. Misses
  // are cached as with LoadJson.
  std::string file = FindFile(path, {"", ".txt", ".xml", ".json"});
  if (!file.empty()) {
    result = ReadFile(file);
    if (!result) Log::Error("resources: cannot read '" + file + "'");
  }
  text_[path] = result;
  return result;
}

// An empty rectangle stands for the whole picture.
TexturePtr Resources::LoadTexture(const std::string& path) { return LoadTexturePart(path, RectI{}); }

TexturePtr Resources::LoadTexturePart(const std::string& path, RectI part) {
  const bool whole = part.w <= 0 && part.h <= 0;
  // Parts are cached apart from the whole and from each other: the 32 by 32 corner of "a" has the
  // key "a#0,0,32,32".
  const std::string key = whole ? path
                                : path + "#" + std::to_string(part.x) + "," + std::to_string(part.y) + "," +
                                      std::to_string(part.w) + "," + std::to_string(part.h);
  if (auto it = textures_.find(key); it != textures_.end()) {
    // The counter serves as a clock for TrimIdleTextures, which drops the lowest values first.
    it->second.lastUse = ++textureUses_;
    return it->second.texture;
  }
  TexturePtr result;
  std::string file = FindFile(path, {".png"});
  if (file.empty()) {
    if (IsSafePath(path)) Log::Warning("resources: no texture '" + path + "'");
  } else {
    // Only the header now: pictures of hidden parts (dialogs not open, boosts not fired) are
    // never decoded, and a window's renderer lets the pixels go once it has them.
    result = Texture::FromFile(file, path, whole ? RectI{} : part);
    if (!result) Log::Warning("image: '" + file + "' is not a readable PNG" + (whole ? "" : " or the part is empty"));
    // A decode started ahead serves every texture of its file while it is held.
    if (auto ahead = prefetched_.find(file); ahead != prefetched_.end()) {
      // The texture shares the pending decode, which may still be running on a worker.
      if (result) result->pending = ahead->second.image;
      ahead->second.taken = true;
    }
  }
  // Misses are remembered too, so a missing texture drawn every frame warns once.
  textures_[key] = CachedTexture{result, ++textureUses_};
  // The local result is a second holder besides the cache, so the new texture does not count as
  // idle here.
  if (result) TrimIdleTextures();
  return result;
}

// Drops the least recently requested idle textures until the rest fit the budget. Textures still
// held elsewhere are neither counted nor dropped. Sizes are taken as 4 bytes a pixel, so 1024 by
// 1024 counts as 4 MiB.
void Resources::TrimIdleTextures() {
  // Held by the cache alone: nothing draws it now.
  std::vector<std::map<std::string, CachedTexture>::iterator> idle;
  size_t idleBytes = 0;
  for (auto it = textures_.begin(); it != textures_.end(); ++it)
    if (it->second.texture && it->second.texture.use_count() == 1) {
      // Map iterators stay valid while other entries are erased, so they can be collected, sorted
      // and erased one by one.
      idle.push_back(it);
      idleBytes += (size_t)it->second.texture->width() * it->second.texture->height() * 4;
    }
  if (idleBytes <= idleTextureBudget_) return;
  std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUse < b->second.lastUse; });
  for (auto it : idle) {
    if (idleBytes <= idleTextureBudget_) break;
    idleBytes -= (size_t)it->second.texture->width() * it->second.texture->height() * 4;
    textures_.erase(it);
  }
}

size_t Resources::CachedTextureCount() const {
  size_t n = 0;
  for (auto& [path, c] : textures_) n += c.texture != nullptr;
  return n;
}

// Parsed on first use and kept until ClearCache, which also ends the life of the returned
// reference and of any Place found through it. Having no index file is normal and gives an empty
// index.
const AtlasIndex& Resources::Atlases() {
  if (!atlases_) {
    std::vector<std::string> errors;
    auto doc = FindFile(AtlasIndex::kIndexPath, {".json"}).empty() ? nullptr : LoadJson(AtlasIndex::kIndexPath);
    atlases_ = doc ? AtlasIndex::Parse(*doc, errors) : AtlasIndex{};
    for (const auto& e : errors) Log::Error(std::string("resources: ") + AtlasIndex::kIndexPath + ".json: " + e);
  }
  return *atlases_;
}

// Places a picture on its atlas's run-time page, left to right in rows as tall as their tallest
// picture, and returns a sprite for that region. Null when the picture has no file of its own;
// LoadSprite then tries a plain texture.
SpritePtr Resources::PageSprite(const AtlasIndex::Place& at, const std::string& path, float pivotX, float pivotY) {
  const std::string file = FindFile(path, {".png"});
  if (file.empty()) return nullptr;
  constexpr int kPad = Texture::kPiecePad, kAlign = 8, kWidth = 1024;
  // Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
  auto roundUp = [](int v) { return (v + kAlign - 1) / kAlign * kAlign; };
  Page& page = pages_[*at.texture];
  TexturePtr tex = page.texture.lock();
  auto cached = textures_.find(*at.texture);
  // The cache and the local tex make two holders, so a count of 2 means no sprite uses the page.
  // After ClearCache the cache entry is gone, and a new page is begun even if old sprites keep the
  // former one alive.
  if (!tex || cached == textures_.end() || cached->second.texture != tex || tex.use_count() <= 2) {
    // Nothing draws from the page (or it was let go): a new one, with what is asked from now on.
    const int width = std::min(at.atlasW, std::max(kWidth, roundUp(kAlign + at.widest + kPad)));
    // The page starts with no height and grows as pieces are added. Its width fits the widest
    // picture but never exceeds the packed atlas's width.
    tex = Texture::FromImage(Image{width, 0, {}}, *at.texture);
    // Cached under the atlas's own path, so the page is counted and trimmed like any other
    // texture.
    textures_[*at.texture] = CachedTexture{tex, ++textureUses_};
    page = Page{tex, {}, kAlign, kAlign, 0};
    TrimIdleTextures();
  } else {
    cached->second.lastUse = ++textureUses_;
  }
  // A picture already on the page keeps its place, and further sprites of it share that region.
  auto it = page.placed.find(path);
  if (it == page.placed.end()) {
    const int w = at.rect.w, h = at.rect.h;
    // No room left in this row: start the next below the tallest picture so far, with padding for
    // both neighbours.
    if (page.x + w + kPad > tex->width()) {
      page.x = kAlign;
      page.y = roundUp(page.y + page.shelf + 2 * kPad);
      page.shelf = 0;
    }
    const RectI r{page.x, page.y, w, h};
    page.x = roundUp(page.x + w + 2 * kPad);
    page.shelf = std::max(page.shelf, h);
    // The second argument is the height the page now needs: down to the bottom of the current row
    // plus padding.
    tex->AddPiece(Texture::Piece{file, r}, roundUp(page.y + page.shelf + kPad));
    it = page.placed.emplace(path, r).first;
  }
  auto s = Sprite::FromTexture(std::move(tex), pivotX, pivotY);
  s->region = it->second;
  return s;
}

// Tries the run-time page or packed atlas first, then the picture's own file. Null only when that
// last step finds no texture either.
SpritePtr Resources::LoadSprite(const std::string& path, float pivotX, float pivotY) {
  // A sprite cut from a shared texture is given its own path, since the texture carries the
  // atlas's.
  auto named = [&path](SpritePtr s) {
    s->SetPath(path);
    return s;
  };
  const AtlasIndex::Place* at = atlasesEnabled_ ? Atlases().Find(path) : nullptr;
  if (at && at->pages) {
    if (SpritePtr s = PageSprite(*at, path, pivotX, pivotY)) return named(std::move(s));
  } else if (at) {
    TexturePtr atlas = LoadTexture(*at->texture);
    // The verdict is kept per atlas until ClearCache, so a bad one is logged once and not for each
    // of its pictures.
    auto usable = atlasUsable_.find(*at->texture);
    if (usable == atlasUsable_.end()) {
      // An atlas missing or of another size than its index says: its pictures are drawn alone.
      bool ok = atlas && atlas->width() == at->atlasW && atlas->height() == at->atlasH;
      if (!ok)
        Log::Error("resources: atlas '" + *at->texture + "' is missing or not the size its index gives; " +
                   "its pictures are drawn from their own files");
      usable = atlasUsable_.emplace(*at->texture, ok).first;
    }
    // The verdict may be older than this load, so the texture itself is tested again.
    if (usable->second && atlas) {
      auto s = Sprite::FromTexture(std::move(atlas), pivotX, pivotY);
      s->region = at->rect;
      return named(std::move(s));
    }
  }
  TexturePtr t = LoadTexture(path);
  if (!t) return nullptr;
  return Sprite::FromTexture(std::move(t), pivotX, pivotY);
}

std::string Resources::FindAudioFile(const std::string& path) const { return FindFile(path, {".wav", ".ogg"}); }

void Resources::RegisterTemplate(const std::string& path, Factory f) { templates_[path] = std::move(f); }

// Checks the path itself instead of calling FindFile, which would log an error for a refused path.
bool Resources::HasTemplate(const std::string& path) const {
  if (templates_.count(path) > 0) return true;
  return IsSafePath(path) && IsRegularFile(root_ + "/" + path + layout::kLayoutExt);
}

// Reads the file anew on every call and returns problems in the result without logging them;
// LoadLayout adds the caching and logging.
layout::ParseResult Resources::ParseLayout(const std::string& path) {
  layout::ParseResult out;
  const std::string name = path + layout::kLayoutExt;
  std::string file = FindFile(path, {layout::kLayoutExt});
  if (file.empty()) {
    out.errors.push_back(name + ": no such layout");
    return out;
  }
  auto text = ReadFile(file);
  if (!text) {
    out.errors.push_back(name + ": cannot be read");
    return out;
  }
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(*text, nullptr, true, true);
  } catch (const nlohmann::json::exception& ex) {
    out.errors.push_back(name + ": not valid JSON: " + ex.what());
    return out;
  }
  return layout::Parse(doc, path, name, this);
}

std::shared_ptr<const layout::Template> Resources::LoadLayout(const std::string& path) {
  if (auto it = layouts_.find(path); it != layouts_.end()) return it->second;
  layout::ParseResult r = ParseLayout(path);
  std::string why;
  for (const auto& e : r.errors) {
    Log::Error("layout: " + e);
    why += (why.empty() ? "" : "; ") + e;
  }
  for (const auto& w : r.warnings) Log::Warning("layout: " + w);
  // A failed layout is cached as null with its joined messages, so Instantiate can still report
  // the reason when a later call finds only the null.
  layouts_[path] = r.tpl;
  layoutErrors_[path] = why;
  return r.tpl;
}

// Returns sorted paths relative to the root and without the extension, the form LoadLayout and
// Instantiate take.
std::vector<std::string> Resources::ListLayouts() const {
  std::vector<std::string> out;
  std::error_code ec;
  const std::string ext = layout::kLayoutExt;
  // An iteration error ends the walk, and what was found until then is returned.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string rel = std::filesystem::relative(it->path(), root_, ec).generic_string();
    // The strict comparison leaves out a file whose whole relative path is just the extension.
    if (rel.size() > ext.size() && rel.compare(rel.size() - ext.size(), ext.size(), ext) == 0)
      out.push_back(rel.substr(0, rel.size() - ext.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A registered factory wins over a layout file of the same path. On failure the result is null,
// the message is logged, and it is copied to error if given.
Object* Resources::Instantiate(const std::string& path, Object* parent, std::string* error) {
  auto report = [&](const std::string& msg, bool warning) -> Object* {
    if (error) *error = msg;
    if (warning) Log::Warning("resources: " + msg);
    else Log::Error("resources: " + msg);
    return nullptr;
  };
  // instantiating_ is the stack of layouts being built. If A nests B and B nests A again, the
  // inner call finds A on it and reports "A -> B -> A" instead of recursing without end.
  if (std::find(instantiating_.begin(), instantiating_.end(), path) != instantiating_.end()) {
    std::string chain;
    for (const auto& p : instantiating_) chain += p + " -> ";
    return report("nested template cycle: " + chain + path, false);
  }
  auto it = templates_.find(path);
  if (it == templates_.end() || !it->second) {
    if (!HasTemplate(path)) return report("no template '" + path + "'", true);
    auto tpl = LoadLayout(path);
    if (!tpl) return report(layoutErrors_[path], false);
    instantiating_.push_back(path);
    std::string why;
    Object* o = nullptr;
    try {
      o = layout::Instantiate(*tpl, parent, *this, &why);
    } catch (const std::exception& ex) {
      // Turning the exception into a message lets control reach pop_back; a path left on the stack
      // would make its next use look like a cycle.
      why = tpl->file + ": " + ex.what();
    }
    instantiating_.pop_back();
    if (!o) return report(why, false);
    return o;
  }
  try {
    return it->second(parent);
  } catch (const std::exception& ex) {
    return report("template '" + path + "' threw: " + ex.what(), false);
  } catch (...) {
    return report("template '" + path + "' threw an unknown exception", false);
  }
}

void Resources::RegisterController(const std::string& path, std::shared_ptr<AnimatorController> c) {
  controllers_[path] = std::move(c);
}

std::shared_ptr<AnimatorController> Resources::FindController(const std::string& path) const {
  auto it = controllers_.find(path);
  return it == controllers_.end() ? nullptr : it->second;
}

// Forgets what was read from files, remembered misses included, so the next request reads again.
// Registered templates and controllers stay. Textures held by sprites live on, and running workers
// keep their own references to the images they fill.
void Resources::ClearCache() {
  atlases_.reset();
  atlasUsable_.clear();
  json_.clear();
  text_.clear();
  textures_.clear();
  prefetched_.clear();
  layouts_.clear();
  layoutErrors_.clear();
}

// For code that cannot work without resources: throws where TryRes returns null.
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
  // Looking for the file first gives null without the warning a failed texture load logs. A
  // picture that exists only inside an atlas also gives null here.
  if (!r || r->FindFile(path, {".png"}).empty()) return nullptr;
  return r->LoadSprite(path, pivotX, pivotY);
}

}  // namespace eng
