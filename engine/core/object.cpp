/*
 * Keeps the scene tree and delivers the lifecycle callbacks of its components. An object is owned
 * by its parent's child list or, for a root, by its scene's root list, and moves by being detached
 * from one and attached to another. Each object caches whether it is active in the hierarchy; a
 * change runs down the tree, and Activate and Deactivate turn it into Awake, OnEnable and
 * OnDisable. Destroy only marks and queues, while DestroyNow does the teardown.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace eng {

// ---------------------------------------------------------------- Component

Component::~Component() = default;

// Needs an attached component: object_ is still null in a component's constructor.
const std::string& Component::name() const { return object_->name(); }

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !IsDestroying();
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  // Set before Activate, which reads it. Under an inactive object only the flag changes, and a
  // later activation picks it up.
  enabled_ = e;
  if (!object_ || !object_->activeInHierarchy()) return;
  if (e)
    object_->Activate(this);
  else
    object_->Deactivate(this);
}

// ---------------------------------------------------------------- Object

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() = default;

Object* Object::Create(std::string name, Object* parent) {
  std::unique_ptr<Object> o(new Object(std::move(name)));
  Object* raw = o.get();
  if (parent)
    raw->AttachTo(parent, parent->scene_, std::move(o));
  else
    raw->AttachTo(nullptr, Engine::Get().scenes().EnsureActive(), std::move(o));
  return raw;
}

Object* Object::CreateIn(Scene* scene, std::string name) {
  std::unique_ptr<Object> o(new Object(std::move(name)));
  Object* raw = o.get();
  raw->AttachTo(nullptr, scene, std::move(o));
  return raw;
}

void Object::Destroy(Object* o) {
  if (!o || o->destroying_) return;
  // The whole subtree is marked at once, so Find skips it and a later Destroy on a descendant does
  // nothing.
  o->MarkDestroying();
  Engine::Get().QueueDestroy(o);
}

// Marks objects only; their components get the flag in DestroyNow.
void Object::MarkDestroying() {
  destroying_ = true;
  for (auto& ch : children_) ch->MarkDestroying();
}

void Object::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  Engine::Get().QueueDestroy(c);
}

void Object::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  Object* r = o->root();
  Scene* p = Engine::Get().scenes().persistent();
  if (r->scene_ == p) return;
  auto self = r->DetachFromOwner();
  r->AttachTo(nullptr, p, std::move(self));
}

Object* Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root has no parent to follow, so its scene being loaded takes that place.
  bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded());
  UpdateActiveInHierarchy(parentActive);
}

void Object::UpdateActiveInHierarchy(bool parentActive) {
  bool now = activeSelf_ && parentActive && !destroying_;
  if (now == activeInHierarchy_) return;
  // Stored before the callbacks run, so they see the new state and a nested call with the same
  // result stops at the check above.
  activeInHierarchy_ = now;
  // Index loops: callbacks may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (now)
      Activate(c);
    else
      Deactivate(c);
    if (activeInHierarchy_ != now) return;  // a callback flipped us back; it has done the rest
  }
  // Passes the member rather than `now`: a child's callback may switch this object, and the
  // remaining children must follow its current state.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(activeInHierarchy_);
}

void Object::Activate(Component* c) {
  if (c->IsDestroying()) return;
  Engine& e = Engine::Get();
  if (e.activationSuppressed()) {
    e.DeferActivation(c);
    return;
  }
  if (!c->awoken_) {
    // Set before the call so that a nested activation cannot run Awake twice. Awake runs even when
    // the component is disabled.
    c->awoken_ = true;
    Engine::SafeCall(c, "Awake", [](Component* x) { x->Awake(); });
  }
  // Checked after Awake, which may have disabled or destroyed the component, or already caused
  // OnEnable through a nested call.
  if (c->enabled_ && activeInHierarchy_ && !c->enableNotified_ && !c->IsDestroying()) {
    c->enableNotified_ = true;
    e.NoteRunState(c);
    Engine::SafeCall(c, "OnEnable", [](Component* x) { x->OnEnable(); });
  }
}

void Object::Deactivate(Component* c) {
  // OnDisable goes only to a component that got OnEnable; clearing the flag first keeps a nested
  // call from repeating it.
  if (!c->enableNotified_) return;
  c->enableNotified_ = false;
  Engine::Get().NoteRunState(c);
  Engine::SafeCall(c, "OnDisable", [](Component* x) { x->OnDisable(); });
}

void Object::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Set before activation, because Awake may already use the object.
  raw->object_ = this;
  components_.push_back(std::move(c));
  kinds_ |= raw->KindBits();
  Engine::Get().RegisterComponent(raw);
  if (activeInHierarchy_) Activate(raw);
}

int Object::GetSiblingIndex() const {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return (int)i;
  return -1;
}

void Object::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int cur = GetSiblingIndex();
  if (cur < 0) return;
  // The index is the final position, counted with this object taken out. In A B C D, moving A to 2
  // leaves B C D, then gives B C A D.
  index = std::clamp(index, 0, (int)list.size() - 1);
  auto self = std::move(list[cur]);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(self));
}

// Relies on SetSiblingIndex clamping the huge index to the last place.
void Object::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Object::SetAsFirstSibling() { SetSiblingIndex(0); }

// The caller becomes the owner and must pass the result on, or the subtree is freed. parent_ and
// scene_ keep their old values until AttachTo.
std::unique_ptr<Object> Object::DetachFromOwner() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) {
      auto self = std::move(list[i]);
      list.erase(list.begin() + i);
      return self;
    }
  return nullptr;
}

void Object::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& ch : children_) ch->SetSceneRecursive(s);
}

void Object::AttachTo(Object* newParent, Scene* scene, std::unique_ptr<Object> self) {
  parent_ = newParent;
  SetSceneRecursive(scene);
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    scene->roots_.push_back(std::move(self));
  // Callbacks run only if the active state changes, so a move between two active parents is
  // silent.
  bool parentActive = newParent ? newParent->activeInHierarchy_ : scene->isLoaded();
  UpdateActiveInHierarchy(parentActive);
}

bool Object::IsChildOf(const Object* ancestor) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void Object::SetParent(Object* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf counts the object itself, so this also refuses making an object its own parent.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("SetParent: '" + newParent->name() + "' is a descendant of '" + name_ + "'");
    return;
  }
  // Taken before the move, while the old parent chain still applies.
  Affine world = WorldMatrix();
  Scene* target = newParent ? newParent->scene_ : scene_;
  auto self = DetachFromOwner();
  if (!self) return;
  AttachTo(newParent, target, std::move(self));
  if (worldPositionStays) {
    // Undoes the new parent's transform: world x 10 under a parent at x 4 with scale 2 gives local
    // x 3.
    Affine local = newParent ? newParent->WorldMatrix().Inverse() * world : world;
    localPosition = {local.tx, local.ty, local.tz};
    localRotation = local.RotationDeg();
    localScale = local.Scale();
  }
}

Object* Object::Find(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    // The first match is final, with no backtracking: for "A/B" with two children named A, only
    // the first is searched for B.
    for (auto& ch : cur->children_)
      if (ch->name_ == part && !ch->destroying_) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Object*>(cur);
}

Object* Object::FindDeep(std::string_view name) const {
  for (auto& ch : children_) {
    if (ch->name_ == name && !ch->destroying_) return ch.get();
    if (auto* f = ch->FindDeep(name)) return f;
  }
  return nullptr;
}

Affine Object::WorldMatrix() const {
  Affine m = LocalMatrix();
  // Goes upwards, putting each parent on the left so that it applies after its child. Nothing is
  // cached, so the cost grows with depth.
  for (const Object* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

void Object::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

float Object::rotation() const { return WorldMatrix().RotationDeg(); }

void Object::SetRotation(float worldDeg) {
  // Angles simply subtract: 90 in the world under a parent at 30 gives 60.
  localRotation = parent_ ? worldDeg - parent_->rotation() : worldDeg;
}

void Object::DestroyNow() {
  // Disable the whole tree first, as a deactivation would, then free bottom-up.
  if (activeInHierarchy_) {
    destroying_ = true;
    activeInHierarchy_ = true;  // let UpdateActiveInHierarchy run the disable pass
    UpdateActiveInHierarchy(false);
  }
  destroying_ = true;
  for (auto& ch : children_) ch->DestroyNow();
  Engine& e = Engine::Get();
  for (auto& c : components_) {
    c->destroying_ = true;
    // A component that never became active got no Awake, so it gets no OnDestroy.
    if (c->awoken_) Engine::SafeCall(c.get(), "OnDestroy", [](Component* x) { x->OnDestroy(); });
    e.UnregisterComponent(c.get());
    // Drops the life token, so handles read as null although components_ still holds the memory.
    c->Kill();
  }
  Kill();
}

}  // namespace eng
