#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/image.h"

namespace eng {

// Where pictures packed into atlases at build time (tools/atlaspack) are: for each picture's
// resource path, the atlas texture's path and its rectangle there. Sprites cut from one atlas
// share a texture, so the renderer draws a run of them with one call.
class AtlasIndex {
 public:
  struct Place {
    const std::string* texture = nullptr;  // the atlas's resource path
    RectI rect;
    int atlasW = 0, atlasH = 0;            // the size the atlas was packed at
    // Put together at run time from the pictures in use ("pages": true), instead of drawn
    // from the packed atlas: a level shows a few of a theme's faces. The widest picture of
    // the atlas bounds the page's width.
    bool pages = false;
    int widest = 0;
  };
  // Reads the index ("Textures/Atlases/index.json"). Entries that are malformed or fall outside
  // their atlas are left out, each named in `errors`; the rest is usable.
  static AtlasIndex Parse(const nlohmann::json& doc, std::vector<std::string>& errors);
  // Null when the picture is in no atlas.
  const Place* Find(const std::string& path) const;
  size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }

  static constexpr const char* kIndexPath = "Textures/Atlases/index";

 private:
  std::vector<std::unique_ptr<std::string>> textures_;  // stable addresses for Place::texture
  std::unordered_map<std::string, Place> places_;
};

}  // namespace eng
