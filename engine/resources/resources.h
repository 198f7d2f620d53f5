#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/image.h"
#include "engine/resources/atlas.h"

namespace eng {

class Object;
class AnimatorController;
namespace layout {
struct Template;
struct ParseResult;
}  // namespace layout

// Content loaded by path strings ("Levels/12", "GameConfig", "Textures/Mahjong/theme_1/wan_3")
// from the asset root, with the file extension found by kind. Cached, misses included, until
// ClearCache(); textures only while in use, plus the most recently used ones that nothing else
// holds up to a budget of pixel bytes (a theme or scene left behind does not stay resident;
// coming back to it soon costs no decoding). A missing resource is empty (nullptr / nullopt),
// never an exception; a file that fails to parse is logged and empty. A path that could leave the asset root (absolute,
// or with a ".." part) is refused with a logged error.
class Resources {
 public:
  explicit Resources(std::string assetRoot);
  ~Resources();
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  const std::string& root() const { return root_; }

  // "<path>.json"
  std::shared_ptr<const nlohmann::json> LoadJson(const std::string& path);
  // "<path>" itself, or "<path>.txt", ".xml" or ".json", as raw text.
  std::optional<std::string> LoadText(const std::string& path);
  // "<path>.png"
  TexturePtr LoadTexture(const std::string& path);
  // Starts decoding pictures on worker threads for a scene about to be shown, so that its first
  // draw waits for what is not done yet instead of decoding one picture after another. Paths
  // are as LoadSprite takes them: a picture packed in an atlas stands for its atlas (an atlas
  // made of pages is skipped: its pictures are read one by one as they are placed). Missing
  // pictures, ones already loaded and ones already asked for are skipped. The first texture of
  // a file (LoadTexture, LoadTexturePart) to need its pixels while the decode is held takes it
  // instead of decoding, so the decode goes once that texture is cut or uploaded; any other
  // texture of the file decodes as usual. Untaken decodes are held until DropPrefetches or
  // ClearCache (the engine drops them once a start's first picture is up). Only the decoding
  // leaves the calling thread: nothing else of the cache is touched by the workers, and no GPU
  // upload happens there. (No threads in the browser: nothing is prefetched there.)
  void Prefetch(const std::vector<std::string>& paths);
  // Lets go of the decodes held.
  void DropPrefetches() { prefetched_.clear(); }
  // Prefetched pictures held that no texture has been loaded from, for tests.
  size_t UntakenPrefetches() const;
  // Waits until every decode started so far is done (tests; the destructor does it too).
  void WaitForPrefetches();
  // The texels of `part` alone (clamped to the picture), for a picture of which only that part
  // can show; cached apart from the whole one. nullptr when missing or when the part is empty.
  TexturePtr LoadTexturePart(const std::string& path, RectI part);
  // Pixel bytes (width × height × 4) of the cached textures nothing else holds that are kept
  // for reuse; older ones beyond it go whenever a new texture is decoded.
  void SetIdleTextureBudget(size_t bytes) { idleTextureBudget_ = bytes; }
  static constexpr size_t kDefaultIdleTextureBudget = 8u << 20;
  // Textures in the cache now (decoded and held), for tests and figures.
  size_t CachedTextureCount() const;
  // The picture "<path>.png" as a sprite with the given pivot: cut from its atlas when the
  // atlas index has it (the atlas is then the texture held), else the whole texture. An atlas
  // made of pages holds only the pictures asked for while something draws from it; once
  // nothing does, its page starts over.
  SpritePtr LoadSprite(const std::string& path, float pivotX = 0.5f, float pivotY = 0.5f);
  // Off: every sprite is its own texture, as if there were no atlases (to compare the two).
  void SetAtlasesEnabled(bool on) { atlasesEnabled_ = on; }
  // The atlas index, read on first use; empty when there is none.
  const AtlasIndex& Atlases();
  // Absolute file path of an audio clip ("<path>.wav" or ".ogg"), empty when missing.
  std::string FindAudioFile(const std::string& path) const;
  // Absolute path of "<path>" with any of the extensions, empty when missing.
  std::string FindFile(const std::string& path, std::initializer_list<const char*> exts) const;

  // Templates: a layout file "<path>.layout.json" ("Dialogs/YesNoDialog"), or an object
  // factory registered in code under the path, which wins over a file.
  using Factory = std::function<Object*(Object* parent)>;
  void RegisterTemplate(const std::string& path, Factory f);
  bool HasTemplate(const std::string& path) const;
  // Builds a new instance under `parent` (a root of the active scene when null); nullptr (with
  // the reason logged, and in `error` when given) when there is no such template or it is broken.
  Object* Instantiate(const std::string& path, Object* parent = nullptr, std::string* error = nullptr);
  // The parsed layout of a path, parsed once and kept (failures too); null when missing or broken.
  std::shared_ptr<const layout::Template> LoadLayout(const std::string& path);
  // Parses a layout afresh, with every error and warning (for the checker and tests).
  layout::ParseResult ParseLayout(const std::string& path);
  // Resource paths of every layout file under the asset root, sorted.
  std::vector<std::string> ListLayouts() const;

  // Animation controllers by path, registered in code (layouts name them).
  void RegisterController(const std::string& path, std::shared_ptr<AnimatorController> c);
  std::shared_ptr<AnimatorController> FindController(const std::string& path) const;

  void ClearCache();

  // True for a relative path with no ".." part and no NUL byte.
  static bool IsSafePath(const std::string& path);

 private:
  std::string root_;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> json_;
  std::map<std::string, std::optional<std::string>> text_;
  struct CachedTexture {
    TexturePtr texture;  // null for a miss, remembered so that it warns once
    uint64_t lastUse = 0;
  };
  void TrimIdleTextures();
  // A page of an atlas put together from the pictures in use: where each was put, and where
  // the next goes (shelves, as the packer lays them out). The texture is the cache's.
  struct Page {
    std::weak_ptr<Texture> texture;
    std::map<std::string, RectI> placed;
    int x = 0, y = 0, shelf = 0;
  };
  SpritePtr PageSprite(const AtlasIndex::Place& at, const std::string& path, float pivotX, float pivotY);
  std::map<std::string, Page> pages_;
  std::map<std::string, CachedTexture> textures_;
  struct Prefetched {
    std::shared_ptr<PendingImage> image;
    bool taken = false;
  };
  std::map<std::string, Prefetched> prefetched_;  // by file
  std::vector<std::thread> prefetchWorkers_;
  uint64_t textureUses_ = 0;
  size_t idleTextureBudget_ = kDefaultIdleTextureBudget;
  std::optional<AtlasIndex> atlases_;
  bool atlasesEnabled_ = true;
  std::map<std::string, bool> atlasUsable_;  // by atlas texture path: found with the size packed
  std::map<std::string, Factory> templates_;
  std::map<std::string, std::shared_ptr<const layout::Template>> layouts_;
  std::map<std::string, std::string> layoutErrors_;  // why a cached layout is broken
  std::map<std::string, std::shared_ptr<AnimatorController>> controllers_;
  std::vector<std::string> instantiating_;  // nested templates being built, to refuse a cycle
};

// The running engine's resources; throws std::logic_error when no engine runs or none was added.
Resources& Res();
// The same, or nullptr when no engine runs or it has no resources service.
Resources* TryRes();

// A picture that may be absent (a theme without a cover, a boost without art): the sprite when
// the file exists, nullptr silently otherwise — also when no engine or resources service runs.
SpritePtr OptionalSprite(const std::string& path, float pivotX = 0.5f, float pivotY = 0.5f);

}  // namespace eng
