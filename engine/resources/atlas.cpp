/*
 * Reads the JSON index of packed atlases into a map from picture path to its place. Parse goes
 * atlas by atlas, and a bad entry is reported and skipped without losing its neighbours; Find then
 * only looks up. Returned places belong to the index and last as long as it does.
 */
#include "engine/resources/atlas.h"

#include <algorithm>
#include <memory>

namespace eng {

AtlasIndex AtlasIndex::Parse(const nlohmann::json& doc, std::vector<std::string>& errors) {
  AtlasIndex out;
  const auto atlases = doc.is_object() ? doc.find("atlases") : doc.end();
  if (!doc.is_object() || atlases == doc.end() || !atlases->is_array()) {
    errors.push_back("no list of atlases");
    return out;
  }
  for (const auto& a : *atlases) {
    if (!a.is_object() || !a.contains("texture") || !a["texture"].is_string() || !a.contains("width") ||
        !a["width"].is_number_integer() || !a.contains("height") || !a["height"].is_number_integer() ||
        !a.contains("sprites") || !a["sprites"].is_object()) {
      errors.push_back("an atlas without texture, width, height and sprites: " + a.dump().substr(0, 80));
      continue;
    }
    const int w = a["width"].get<int>(), h = a["height"].get<int>();
    const std::string name = a["texture"].get<std::string>();
    if (w <= 0 || h <= 0) {
      errors.push_back("atlas '" + name + "' has no size");
      continue;
    }
    // Each name has its own allocation, so the pointers in the places survive growth of this
    // vector and a move of the whole index.
    out.textures_.push_back(std::make_unique<std::string>(name));
    const std::string* texture = out.textures_.back().get();
    const bool pages = a.contains("pages") && a["pages"].is_boolean() && a["pages"].get<bool>();
    std::vector<Place*> mine;
    for (const auto& [path, r] : a["sprites"].items()) {
      bool ok = r.is_array() && r.size() == 4;
      for (size_t i = 0; ok && i < 4; ++i) ok = r[i].is_number_integer();
      RectI rect;
      if (ok) {
        rect = {r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
        // Subtracting on the right cannot overflow as x + w could. In an atlas 100 wide, a picture
        // 30 wide may start at 70 at most.
        ok = rect.x >= 0 && rect.y >= 0 && rect.w > 0 && rect.h > 0 && rect.x <= w - rect.w && rect.y <= h - rect.h;
      }
      if (!ok) {
        errors.push_back("'" + path + "' in atlas '" + name + "': not a rectangle inside the atlas");
        continue;
      }
      auto [it, added] = out.places_.emplace(path, Place{texture, rect, w, h, pages});
      if (added) mine.push_back(&it->second);
      else errors.push_back("'" + path + "' is in two atlases; the first holds");
    }
    // The widest is known only after all pictures are read, so it is filled in afterwards.
    // Pointers to map values stay valid when an unordered_map rehashes.
    int widest = 0;
    for (const Place* p : mine) widest = std::max(widest, p->rect.w);
    for (Place* p : mine) p->widest = widest;
  }
  return out;
}

const AtlasIndex::Place* AtlasIndex::Find(const std::string& path) const {
  auto it = places_.find(path);
  return it == places_.end() ? nullptr : &it->second;
}

}  // namespace eng
