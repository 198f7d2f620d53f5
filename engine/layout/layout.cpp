/*
 * Turns JSON layouts into templates, and templates into live object trees. Parse checks the
 * document against the component registry and compiles its values ahead of time, giving a template
 * only when there were no errors. Instantiate walks the template's flat node list, creates the
 * objects and applies plain values at once, but holds deferred ones back until the whole tree
 * exists. ApplySample compiles values and applies them straight to a tree that is already built.
 * The component registry must be filled before any of this.
 */
#include "engine/layout/layout.h"

#include <set>

#include "engine/resources/resources.h"
#include "engine/ui/rect_transform.h"

namespace eng::layout {
namespace {

// Prefix for messages, such as "menu.json: Panel/Title: ". An empty node path stands for the root.
std::string Where(const std::string& file, const std::string& node) {
  return file + ": " + (node.empty() ? std::string("(root)") : node) + ": ";
}

// Throws instead of adding a parse error, because a missing registration is a mistake in the
// program's start-up order, not in the layout file.
const ComponentType& RectType() {
  const ComponentType* t = ComponentRegistry::Get().Find("RectTransform");
  if (!t) throw std::logic_error("layouts: the engine's components are not registered");
  return *t;
}

// Walks the JSON depth first and appends a NodeDef per valid node, so a parent comes before its
// children in the list. Problems are collected in the ParseResult and the walk goes on where it
// can, so one run can report several. It keeps references to the file name and the result, which
// must both outlive it.
class Parser {
 public:
  Parser(const std::string& file, Resources* res, ParseResult& out) : file_(file), res_(res), out_(out) {}

  void Node(const nlohmann::json& j, int parent, const std::string& parentPath, Template& t) {
    if (!j.is_object()) {
      Error(parentPath, "a node is an object with a \"name\", not " + j.dump());
      return;
    }
    NodeDef n;
    n.parent = parent;
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty() ||
        name->get<std::string>().find_first_of("/:") != std::string::npos) {
      // Without a usable name there is no path to report or refer to, so the node is dropped along
      // with its children, which are not checked.
      Error(parentPath, "every node needs a \"name\" (a string without '/' or ':')");
      return;
    }
    n.name = name->get<std::string>();
    // Paths are relative to the root and leave out its name. A root "Menu" with a child "Panel"
    // holding "Title" gives "", "Panel" and "Panel/Title", the form that Find is later called with
    // on the root object.
    n.path = parent < 0 ? "" : parentPath.empty() ? n.name : parentPath + "/" + n.name;
    const std::string& where = n.path;
    for (auto& [key, v] : j.items()) {
      if (key == "name" || key == "children" || key == "components") continue;
      if (key == "active") {
        if (!v.is_boolean()) Error(where, "\"active\" wants true or false");
        else n.active = v.get<bool>(), n.hasActive = true;
      } else if (key == "layer") {
        if (!v.is_number_integer()) Error(where, "\"layer\" wants a whole number");
        else n.layer = v.get<int>(), n.hasLayer = true;
      } else if (key == "rotation") {
        PropCompileContext c;
        PropValue val = props::CompileFloat(v, c);
        if (!c.error.empty()) Error(where, "\"rotation\" " + c.error);
        else n.rotation = std::get<float>(val), n.hasRotation = true;
      } else if (key == "scale") {
        PropCompileContext c;
        // Two numbers scale x and y and leave z at 1, so [2, 3] becomes (2, 3, 1). Anything else
        // is compiled as three components, and its error is reported if that fails.
        PropValue val = v.is_array() && v.size() == 2 ? props::CompileVec2(v, c) : props::CompileVec3(v, c);
        if (!c.error.empty()) {
          Error(where, "\"scale\" " + c.error);
        } else {
          n.hasScale = true;
          if (auto* v2 = std::get_if<Vec2>(&val)) n.scale = {v2->x, v2->y, 1};
          else n.scale = std::get<Vec3>(val);
        }
      } else if (key == "template") {
        if (!v.is_string() || !Resources::IsSafePath(v.get<std::string>())) {
          Error(where, "\"template\" wants a resource path inside the asset folder");
        } else {
          n.nested = v.get<std::string>();
          // The path is kept on the node for Instantiate and also in the template's own list of
          // the templates it uses.
          t.nested.push_back(n.nested);
        }
      } else if (key == "mayOverlap") {
        if (!v.is_boolean()) Error(where, "\"mayOverlap\" wants true or false");
        else n.mayOverlap = v.get<bool>();
      } else if (key == "rect") {
        Values(v, RectType(), where, n.rect, "rect");
      } else {
        Error(where, "unknown key \"" + key + "\" (a node has name, active, layer, rect, scale, rotation, "
                     "template, mayOverlap, components, children)");
      }
    }
    if (auto comps = j.find("components"); comps != j.end()) {
      if (!comps->is_array()) {
        Error(where, "\"components\" wants a list");
      } else {
        for (const auto& cj : *comps) Component(cj, where, n);
      }
    }
    // Children store this index as their parent. An index stays valid when the vector grows during
    // the recursion, which a pointer or reference to the node would not.
    const int index = (int)t.nodes.size();
    const std::string childBase = n.path;
    std::set<std::string> names;
    t.nodes.push_back(std::move(n));
    if (auto kids = j.find("children"); kids != j.end()) {
      if (!kids->is_array()) {
        Error(where, "\"children\" wants a list");
        return;
      }
      for (const auto& kj : *kids) {
        // Paths must name one node: two children of one name would make a reference ambiguous.
        if (kj.is_object() && kj.contains("name") && kj["name"].is_string() &&
            !names.insert(kj["name"].get<std::string>()).second)
          Error(where, "two children named \"" + kj["name"].get<std::string>() + "\"");
        Node(kj, index, childBase, t);
      }
    }
  }

 private:
  // Checks one entry of "components" and adds it to the node. A bad entry is reported and left
  // out; bad property values are reported by Values, and the component is still recorded, though
  // the errors keep Parse from returning a template.
  void Component(const nlohmann::json& cj, const std::string& where, NodeDef& n) {
    if (!cj.is_object() || !cj.contains("class") || !cj["class"].is_string()) {
      Error(where, "a component is an object with a \"class\", not " + cj.dump());
      return;
    }
    const std::string type = cj["class"].get<std::string>();
    const ComponentType* ct = ComponentRegistry::Get().Find(type);
    if (!ct) {
      Error(where, "unknown component \"" + type + "\"");
      return;
    }
    if (!ct->add) {
      Error(where, "component \"" + type + "\" cannot be added on its own");
      return;
    }
    if (type == "RectTransform") {
      Error(where, "the rectangle is given with \"rect\", not as a component");
      return;
    }
    ComponentDef def;
    def.type = ct;
    // Holds the keys as written, before they are compiled. A required reference with a bad value
    // is thus reported once, for the value, and not again as missing.
    std::set<std::string> given;
    for (auto& [key, v] : cj.items()) {
      if (key == "class") continue;
      given.insert(key);
    }
    nlohmann::json values = cj;
    values.erase("class");
    Values(values, *ct, where, def.values, type);
    for (const auto& p : ct->props)
      if (p.required && !given.count(p.name)) Error(where, type + ": required reference '" + p.name + "' is not given");
    n.components.push_back(std::move(def));
  }

  // Compiles the properties of one JSON object into `out`, for components and for "rect" alike.
  // The results point at the registry's Property entries, so those must stay in place while the
  // template is in use. Unknown or invalid properties are reported and skipped; warnings do not
  // stop a value from being used.
  void Values(const nlohmann::json& j, const ComponentType& ct, const std::string& where,
              std::vector<std::pair<const Property*, PropValue>>& out, const std::string& what) {
    if (!j.is_object()) {
      Error(where, what + " wants an object of properties");
      return;
    }
    for (auto& [key, v] : j.items()) {
      const Property* p = ct.FindProp(key);
      if (!p) {
        Error(where, what + ": unknown property '" + key + "'");
        continue;
      }
      PropCompileContext c;
      c.resources = res_;
      PropValue val = p->compile(v, c);
      for (auto& w : c.warnings) out_.warnings.push_back(Where(file_, where) + what + "." + key + ": " + w);
      if (!c.error.empty()) {
        Error(where, what + "." + key + " (" + PropKindName(p->kind) + ") " + c.error);
        continue;
      }
      out.emplace_back(p, std::move(val));
    }
  }

  void Error(const std::string& node, const std::string& what) { out_.errors.push_back(Where(file_, node) + what); }

  const std::string& file_;
  Resources* res_;
  ParseResult& out_;
};

// A property value put off until all nodes exist. `value` points into the template being
// instantiated, so the template must not change or go away before the value is applied.
struct Deferred {
  Component* component;
  Object* object;
  const Property* prop;
  const PropValue* value;
};

// Resolves the names in compiled values to live objects and components while properties are
// applied. Failures do not throw: they land in `error`, which the caller has to check after
// applying. `current` must be set to the node's path beforehand, so that messages name the right
// place.
class InstanceBinder : public Binder {
 public:
  InstanceBinder(Object* root, const Template& t) : root_(root), t_(t) {}
  Object* Node(const RefPath& ref, const std::string& property) override {
    // An empty path or "." means the instance's root itself.
    Object* o = ref.path.empty() || ref.path == "." ? root_ : root_->Find(ref.path);
    if (!o) Fail("'" + property + "': no node '" + ref.path + "'");
    return o;
  }
  Component* HandlerTarget(Object* from, const std::string& className, const std::string& property) override {
    const ComponentType* t = ComponentRegistry::Get().Find(className);
    if (!t) {
      Fail("'" + property + "': unknown class '" + className + "'");
      return nullptr;
    }
    // The nearest one: on the node itself or above it, up to the instance's root.
    for (Object* o = from; o; o = o == root_ ? nullptr : o->parent())
      if (Component* c = t->find(*o)) return c;
    Fail("'" + property + "': no " + className + " on this node or above it");
    return nullptr;
  }
  void Fail(const std::string& message) override {
    // Keeps the first failure; later ones are dropped until the caller clears `error`.
    if (error.empty()) error = Where(t_.file, current) + message;
  }
  std::string error;
  std::string current;  // node path being bound

 private:
  Object* root_;
  const Template& t_;
};

}  // namespace

// On any error `tpl` stays null and the errors say why. Warnings do not prevent a template; they
// are returned in the result and also stored with the template.
ParseResult Parse(const nlohmann::json& doc, const std::string& path, const std::string& file, Resources* res) {
  ParseResult out;
  auto t = std::make_shared<Template>();
  t->path = path;
  t->file = file;
  Parser p(file, res, out);
  if (!doc.is_object()) {
    out.errors.push_back(file + ": the file is one root node (an object), not " + std::string(doc.type_name()));
    return out;
  }
  p.Node(doc, -1, "", *t);
  if (!out.errors.empty()) return out;
  t->warnings = out.warnings;
  out.tpl = std::move(t);
  return out;
}

// Builds the path from the object upwards: "Title" first, then "Panel/Title". The root itself
// gives an empty path. If `root` is not above `o`, the walk runs to the top and includes every
// ancestor's name.
std::string PathFrom(const Object* root, const Object* o) {
  std::string path;
  for (; o && o != root; o = o->parent()) path = path.empty() ? o->name() : o->name() + "/" + path;
  return path;
}

// Returns the new root, or null with `error` filled in when one was passed. The root is kept
// inactive while its nodes are added and bound, and gets its final active state last.
Object* Instantiate(const Template& t, Object* parent, Resources& res, std::string* error) {
  std::vector<Object*> objs(t.nodes.size(), nullptr);
  std::vector<Deferred> deferred;
  // This binder has no root yet, so a property that looks up nodes must report itself as deferred.
  InstanceBinder binder(nullptr, t);
  binder.resources = &res;
  Object* root = nullptr;
  // Destroys what was built so far through the root, so a failed call does not leave a partial
  // tree under `parent`.
  auto fail = [&](const std::string& msg) {
    if (error) *error = msg;
    if (root) Object::Destroy(root);
    return nullptr;
  };
  for (size_t i = 0; i < t.nodes.size(); ++i) {
    const NodeDef& n = t.nodes[i];
    // The parent's object is already in `objs`, because the parser lists parents before children.
    Object* p = n.parent < 0 ? parent : objs[n.parent];
    Object* o = nullptr;
    if (!n.nested.empty()) {
      std::string nestedError;
      o = res.Instantiate(n.nested, p, &nestedError);
      if (!o) return fail(Where(t.file, n.path) + "nested template '" + n.nested + "': " + nestedError);
      // The nested root takes this node's name, since paths in this template refer to it by that
      // name.
      o->SetName(n.name);
      if (i == 0) o->SetActive(false);
    } else {
      o = Object::Create(n.name, p);
      // Built and bound before anything under it wakes.
      if (i == 0) o->SetActive(false);
    }
    if (i == 0) root = o;
    objs[i] = o;
    // Only keys that were written are applied, so a nested template keeps its own layer, scale and
    // rotation unless this node overrides them.
    if (n.hasLayer) o->layer = n.layer;
    if (n.hasScale) o->localScale = n.scale;
    if (n.hasRotation) o->localRotation = n.rotation;
    ui::RectTransform* rt = ui::RectOf(o);
    binder.current = n.path;
    for (const auto& [prop, value] : n.rect) prop->apply(*rt, value, binder);
    for (const auto& cd : n.components) {
      Component* c = cd.type->add(*o);
      for (const auto& [prop, value] : cd.values) {
        if (prop->deferred()) deferred.push_back({c, o, prop, &value});
        else prop->apply(*c, value, binder);
      }
    }
    // The root is left out here, as switching it on now would wake the tree before the deferred
    // references are bound.
    if (i > 0 && n.hasActive) o->SetActive(n.active);
    if (!binder.error.empty()) return fail(binder.error);
  }
  if (!root) return fail(t.file + ": the template has no nodes");
  InstanceBinder refs(root, t);
  refs.resources = &res;
  // With all objects in place, a reference can point at a node that comes later in the file than
  // the one holding it.
  for (const Deferred& d : deferred) {
    refs.current = PathFrom(root, d.object);
    d.prop->apply(*d.component, *d.value, refs);
    if (!refs.error.empty()) return fail(refs.error);
  }
  // A root without "active" ends up active, even if it comes from a nested template whose own root
  // is inactive.
  root->SetActive(t.nodes[0].hasActive ? t.nodes[0].active : true);
  return root;
}

bool ApplySample(Object* root, const nlohmann::json& sample, const std::string& file, Resources& res,
                 std::vector<std::string>& errors) {
  // Success is judged by growth of the list, so errors the caller had already collected do not
  // count against this call.
  const size_t before = errors.size();
  if (!sample.is_object()) {
    errors.push_back(file + ": sample data is an object of node paths");
    return false;
  }
  InstanceBinder binder(root, Template{"", file, {}, {}, {}});
  binder.resources = &res;
  for (auto& [path, sets] : sample.items()) {
    if (IsSampleSetting(path)) continue;  // for the program showing the sample, not a node
    Object* o = path.empty() ? root : root->Find(path);
    if (!o) {
      errors.push_back(Where(file, path) + "no such node in the template");
      continue;
    }
    if (!sets.is_object()) {
      errors.push_back(Where(file, path) + "wants an object of components");
      continue;
    }
    for (auto& [key, values] : sets.items()) {
      if (key == "active") {
        if (values.is_boolean()) o->SetActive(values.get<bool>());
        else errors.push_back(Where(file, path) + "\"active\" wants true or false");
        continue;
      }
      const ComponentType* ct = ComponentRegistry::Get().Find(key);
      Component* c = ct && ct->find ? ct->find(*o) : nullptr;
      // The rectangle is fetched through ui::RectOf, the same way Instantiate reaches it.
      if (key == "RectTransform") c = ui::RectOf(o);
      if (!c || !values.is_object()) {
        errors.push_back(Where(file, path) + "no " + key + " here to set");
        continue;
      }
      for (auto& [prop, v] : values.items()) {
        const Property* p = ct->FindProp(prop);
        PropCompileContext cc;
        cc.resources = &res;
        PropValue val = p ? p->compile(v, cc) : PropValue{};
        if (!p || !cc.error.empty()) {
          errors.push_back(Where(file, path) + key + "." + prop + ": " + (p ? cc.error : "unknown property"));
          continue;
        }
        // Warnings go into the error list here, so one makes the call return false even though the
        // value is still applied.
        for (auto& w : cc.warnings) errors.push_back(Where(file, path) + key + "." + prop + ": " + w);
        binder.current = path;
        p->apply(*c, val, binder);
        if (!binder.error.empty()) {
          errors.push_back(binder.error);
          binder.error.clear();
        }
      }
    }
  }
  return errors.size() == before;
}

}  // namespace eng::layout
