/*
 * Turns the JSON values of layout files into typed property values, keeps the table of component
 * classes that layouts name, and writes some values back as JSON. A compile function returns the
 * converted PropValue on success; on failure it leaves a message in the context's error and
 * returns an empty value, so a caller must look at the error before reading the result. A sprite
 * that can't be found only adds a warning. References are just split and checked here, because the
 * objects they point at exist only once a template is instantiated. Lookups in the class table
 * give null for an unknown name or type.
 */
#include "engine/layout/properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "engine/resources/resources.h"

namespace eng {

const char* PropKindName(PropKind k) {
  switch (k) {
    case PropKind::Bool: return "bool";
    case PropKind::Int: return "int";
    case PropKind::Float: return "number";
    case PropKind::String: return "string";
    case PropKind::Vec2: return "[x, y]";
    case PropKind::Vec3: return "[x, y, z]";
    case PropKind::Color: return "colour";
    case PropKind::Enum: return "enum";
    case PropKind::Sprite: return "sprite";
    case PropKind::SpriteList: return "list of sprites";
    case PropKind::Ref: return "node path";
    case PropKind::RefList: return "list of node paths";
    case PropKind::Event: return "handler";
    case PropKind::Padding: return "padding";
    case PropKind::Controller: return "controller path";
    case PropKind::Tag: return "localization tag";
  }
  // Reached only with a value outside the enumeration; leaving out a default label lets compilers
  // warn when a new kind has no name.
  return "?";
}

// The result points into the props vector, so it must not be kept while properties are still being
// added.
const Property* ComponentType::FindProp(const std::string& n) const {
  for (const auto& p : props)
    if (p.name == n) return &p;
  return nullptr;
}

// The std::any must be cast to the exact std::function type that was stored; a cast to another
// signature gives null.
const std::any* ComponentType::FindHandler(const std::string& n) const {
  auto it = handlers.find(n);
  return it == handlers.end() ? nullptr : &it->second;
}

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry r;
  // The engine's classes are always there; the first call registers them (and re-enters here).
  static bool started = false;
  if (!started) {
    // Set before the call: registration asks for Get() again, and with the flag still false it
    // would recurse without end.
    started = true;
    RegisterEngineComponents();
  }
  return r;
}

ComponentType* ComponentRegistry::Find(const std::string& name) {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

// Matches the exact type only; a registered base class is not found for an unregistered subclass.
const ComponentType* ComponentRegistry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

// The name decides: when it is taken, the existing entry comes back and `type` is ignored. The
// caller fills the entry only when `isNew` is true.
ComponentType& ComponentRegistry::Add(const std::string& name, std::type_index type, bool& isNew) {
  if (auto* t = Find(name)) {
    isNew = false;
    return *t;
  }
  isNew = true;
  auto t = std::make_unique<ComponentType>();
  t->name = name;
  t->type = type;
  // Taken before the move below, which leaves `t` empty. The map owns the entry on the heap, so
  // this pointer stays good as more classes are added.
  ComponentType* raw = t.get();
  types_[name] = std::move(t);
  byType_[type] = raw;
  return *raw;
}

// typeid on a reference gives the object's dynamic type, so a component seen through its base is
// still named by its own class.
std::string ComponentRegistry::NameOf(const Component& c) const {
  const ComponentType* t = Find(std::type_index(typeid(c)));
  return t ? t->name : "";
}

// Both hooks are empty until someone assigns them, and calling an empty std::function throws, so
// test one before use.
LayoutHooks& LayoutHooks::Get() {
  static LayoutHooks h;
  return h;
}

namespace props {
namespace {

// Lets a compile function report and return in one statement; for the number 5, CompileBool
// reports "wants true or false, not 5".
PropValue Wrong(PropCompileContext& c, const char* want, const nlohmann::json& j) {
  c.error = std::string("wants ") + want + ", not " + j.dump();
  return {};
}

bool Finite(const nlohmann::json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

}  // namespace

PropValue CompileBool(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_boolean()) return Wrong(c, "true or false", j);
  return j.get<bool>();
}

PropValue CompileInt(const nlohmann::json& j, PropCompileContext& c) {
  // The test is on how the number is stored: 3 passes, 3.0 is a floating-point value and is
  // refused.
  if (!j.is_number_integer()) return Wrong(c, "a whole number", j);
  // Read as 64 bits first, so 2147483648 is reported instead of wrapping to a negative int.
  auto v = j.get<int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) return Wrong(c, "a whole number that fits 32 bits", j);
  return (int)v;
}

PropValue CompileFloat(const nlohmann::json& j, PropCompileContext& c) {
  if (!Finite(j)) return Wrong(c, "a number", j);
  return j.get<float>();
}

PropValue CompileString(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_string()) return Wrong(c, "a string", j);
  return j.get<std::string>();
}

PropValue CompileVec2(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_array() || j.size() != 2 || !Finite(j[0]) || !Finite(j[1])) return Wrong(c, "[x, y]", j);
  return Vec2{j[0].get<float>(), j[1].get<float>()};
}

PropValue CompileVec3(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_array() || j.size() != 3 || !Finite(j[0]) || !Finite(j[1]) || !Finite(j[2]))
    return Wrong(c, "[x, y, z]", j);
  return Vec3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// The '#' is optional and six digits mean opaque. "#FF800040" is read in pairs as 255, 128, 0 and
// alpha 64.
PropValue CompileColor(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_string()) return Wrong(c, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
  std::string s = j.get<std::string>();
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if (s.size() != 6 && s.size() != 8) return Wrong(c, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < s.size() / 2; ++i) {
    char* end = nullptr;
    std::string part = s.substr(i * 2, 2);
    v[i] = (unsigned)std::strtoul(part.c_str(), &end, 16);
    // strtoul alone would accept a sign or a leading space, such as "+5", so both characters must
    // be hex digits as well.
    if (!end || *end || !std::isxdigit((unsigned char)part[0]) || !std::isxdigit((unsigned char)part[1]))
      return Wrong(c, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"", j);
  }
  return Color::FromRGBA8((uint8_t)v[0], (uint8_t)v[1], (uint8_t)v[2], (uint8_t)v[3]);
}

PropValue CompileSprite(const nlohmann::json& j, PropCompileContext& c) {
  std::string path;
  int border = 0;
  if (j.is_null()) return SpritePtr();
  if (j.is_string()) {
    path = j.get<std::string>();
  } else if (j.is_object() && j.contains("path") && j["path"].is_string()) {
    path = j["path"].get<std::string>();
    for (auto& [k, v] : j.items()) {
      if (k == "path") continue;
      if (k != "border" || !v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 4096) {
        c.error = "a sprite is \"path\" or {\"path\": ..., \"border\": pixels}; '" + k + "' is not understood";
        return {};
      }
      border = v.get<int>();
    }
  } else {
    return Wrong(c, "a sprite path or {\"path\": ..., \"border\": pixels}", j);
  }
  // An empty path means no sprite, like null. It is tested after the keys, so a misspelt key is
  // still reported.
  if (path.empty()) return SpritePtr();
  if (!Resources::IsSafePath(path)) {
    c.error = "sprite path '" + path + "' leaves the asset folder";
    return {};
  }
  SpritePtr s;
  // The file is looked up first, so an absent one becomes the warning below and the template stays
  // usable with a null sprite.
  if (c.resources && !c.resources->FindFile(path, {".png"}).empty()) s = c.resources->LoadSprite(path);
  if (!s) {
    c.warnings.push_back("missing sprite '" + path + "'");
    return SpritePtr();
  }
  if (border > 0) {
    // A copy: the cached sprite stays whole for anyone else.
    auto sliced = std::make_shared<Sprite>(*s);
    sliced->borderL = sliced->borderB = sliced->borderR = sliced->borderT = border;
    return SpritePtr(sliced);
  }
  return s;
}

// A missing sprite keeps its place as a null entry, so later sprites don't shift. The error must
// be empty on entry, since any text in it ends the loop.
PropValue CompileSpriteList(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_array()) return Wrong(c, "a list of sprites", j);
  std::vector<SpritePtr> out;
  for (const auto& e : j) {
    PropValue one = CompileSprite(e, c);
    if (!c.error.empty()) return {};
    out.push_back(std::get<SpritePtr>(one));
  }
  return out;
}

// "Panel/Ok:Goal" becomes path "Panel/Ok" and component "Goal", which must already be registered.
// The result is a list of one because PropValue holds references only as a list.
PropValue CompileRef(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_string()) return Wrong(c, "a node path (\"Panel/Ok\", or \"Panel/Ok:Class\")", j);
  std::string s = j.get<std::string>();
  RefPath r;
  if (size_t colon = s.rfind(':'); colon != std::string::npos) {
    r.component = s.substr(colon + 1);
    s.resize(colon);
    if (!ComponentRegistry::Get().Find(r.component)) {
      c.error = "unknown component class '" + r.component + "' in reference";
      return {};
    }
  }
  r.path = s;
  return std::vector<RefPath>{r};
}

PropValue CompileRefList(const nlohmann::json& j, PropCompileContext& c) {
  if (!j.is_array()) return Wrong(c, "a list of node paths", j);
  std::vector<RefPath> out;
  for (const auto& e : j) {
    PropValue one = CompileRef(e, c);
    if (!c.error.empty()) return {};
    out.push_back(std::get<std::vector<RefPath>>(one)[0]);
  }
  return out;
}

PropValue CompilePadding(const nlohmann::json& j, PropCompileContext& c) {
  // [left, right, top, bottom], or one number for all four.
  if (Finite(j)) {
    float v = j.get<float>();
    return std::array<float, 4>{v, v, v, v};
  }
  if (!j.is_array() || j.size() != 4) return Wrong(c, "[left, right, top, bottom]", j);
  std::array<float, 4> out{};
  for (int i = 0; i < 4; ++i) {
    if (!Finite(j[i])) return Wrong(c, "[left, right, top, bottom]", j);
    out[i] = j[i].get<float>();
  }
  return out;
}

// The result is the position in `names`, later cast to the enum, so the names must follow its
// values from 0 without gaps. With "Left, Right", "Right" gives 1; case matters.
PropValue CompileEnum(const nlohmann::json& j, PropCompileContext& c, const std::vector<std::string>& names) {
  if (j.is_string())
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == j.get<std::string>()) return (int)i;
  std::string all;
  for (const auto& n : names) all += (all.empty() ? "" : ", ") + n;
  c.error = "wants one of " + all + ", not " + j.dump();
  return {};
}

nlohmann::json ColorJson(Color c) {
  // Clamping keeps each channel within two hex digits; 0.5 becomes 127.5, rounds to 128 and prints
  // as 80.
  auto b = [](float f) { return (unsigned)std::lround(std::clamp(f, 0.f, 1.f) * 255); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
  return buf;
}

// Gives the forms CompileSprite reads: null, a path, or a path with a border. Only the left border
// is written, as CompileSprite sets all four sides alike.
nlohmann::json SpriteJson(const SpritePtr& s) {
  if (!s || !s->texture) return nullptr;
  const std::string& path = s->path.empty() ? s->texture->path : s->path;
  if (s->borderL == 0) return path;
  return {{"path", path}, {"border", s->borderL}};
}

// Climbs to the topmost ancestor and includes its name, as in "Canvas/Panel/Ok", unlike a RefPath,
// which starts below the template's root.
nlohmann::json ObjectPath(const Object* o) {
  if (!o) return nullptr;
  std::string path = o->name();
  for (const Object* p = o->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

}  // namespace props
}  // namespace eng
