#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/layout/properties.h"

namespace eng {
class Resources;
}

namespace eng::layout {

// The file of a template's resource path: "Dialogs/YesNoDialog" -> "Dialogs/YesNoDialog.layout.json",
// and the sample data the gallery shows it with beside it.
inline constexpr const char* kLayoutExt = ".layout.json";
inline constexpr const char* kSampleExt = ".sample.json";

// One component of a node with its properties, checked and converted.
struct ComponentDef {
  const ComponentType* type = nullptr;
  std::vector<std::pair<const Property*, PropValue>> values;
};

// A node of a parsed template; nodes are stored parents first.
struct NodeDef {
  std::string name;
  std::string path;  // from the template's root, for messages ("Panel/Ok"; "" is the root)
  int parent = -1;
  bool active = true;
  int layer = 0;
  bool hasScale = false, hasRotation = false, hasLayer = false, hasActive = false;
  bool mayOverlap = false;  // the checker lets it cover its siblings
  Vec3 scale{1, 1, 1};
  float rotation = 0;
  std::string nested;  // another template instantiated as this node
  std::vector<std::pair<const Property*, PropValue>> rect;  // RectTransform properties given
  std::vector<ComponentDef> components;
};

// A layout parsed once; instantiating it only creates objects and sets values.
struct Template {
  std::string path;  // resource path
  std::string file;  // for messages
  std::vector<NodeDef> nodes;
  std::vector<std::string> nested;  // resource paths of nested templates
  std::vector<std::string> warnings;
};

struct ParseResult {
  std::shared_ptr<const Template> tpl;  // null when an error makes it unusable
  std::vector<std::string> errors;      // "<file>: <node path>: <what>"
  std::vector<std::string> warnings;    // same form: missing sprites and tags
};

// Parses a layout document. Every error names the file and the node path.
ParseResult Parse(const nlohmann::json& doc, const std::string& path, const std::string& file, Resources* res);

// Builds an instance under `parent` (inactive while it is built and bound, then as the file
// says). On a binding error nothing is left behind, `error` says why and the result is null.
Object* Instantiate(const Template& t, Object* parent, Resources& res, std::string* error);

// Sets values on an instance from a sample document: {"Node/Path": {"active": false,
// "Text": {"text": "..."}}}; "" is the root. Used by the gallery; errors name the file and node.
// Keys starting with '@' are settings for the program that shows the sample (the game's
// gallery sets up its player from "@player") and are skipped here.
inline bool IsSampleSetting(const std::string& key) { return !key.empty() && key[0] == '@'; }
bool ApplySample(Object* root, const nlohmann::json& sample, const std::string& file, Resources& res,
                 std::vector<std::string>& errors);

// Node paths of an instance, for messages ("Panel/Ok").
std::string PathFrom(const Object* root, const Object* o);

}  // namespace eng::layout
