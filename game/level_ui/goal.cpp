/*
 * Shows the level's goals, counts progress towards them and announces the win. Loading a level
 * builds one GoalItem per target; after that, events for destroyed tiles and collected pieces are
 * matched against goalItemList. A match sends a flying copy to the goal item and raises its count
 * at once, then CheckLevelWin looks at the whole list. The copies are GoalItems too, made from the
 * same template but kept in flies_, so they do not take part in the count. Theme and hint changes
 * redraw the items and leave the counts alone.
 */
#include "game/level_ui/goal.h"

#include "engine/layout/properties.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/board/level_context.h"
#include "game/core/ldebug.h"
#include "game/board/board_pieces.h"
#include "game/board/items/items.h"
#include "game/board/mahjong.h"

namespace tf {

namespace {

// Parts of a goal item may be left unset, so a null component is passed over.
void Show(eng::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}

// A picture on an image; a missing one hides the image rather than drawing a blank card.
void SetPicture(eng::ui::Image* img, eng::SpritePtr s) {
  if (!img) return;
  img->sprite = std::move(s);
  img->gameObject()->SetActive(img->sprite != nullptr);
}

bool IsNumberedSuit(MahjongTypes t) {
  return t == MahjongTypes::wan || t == MahjongTypes::tong || t == MahjongTypes::tiao;
}

}  // namespace

// ---------------------------------------------------------------- GoalItem

std::string GoalItem::ItemPictureName(MahjongTypes t) {
  // These are file names under "Textures/Items/", not the names used in collect events: appleTree
  // is "apple" here but "appleTree" there, and balloon is "ballon" there.
  switch (t) {
    case MahjongTypes::bubble: return "bubble";
    case MahjongTypes::balloon: return "balloon";
    case MahjongTypes::appleTree: return "apple";
    case MahjongTypes::chest: return "chest";
    case MahjongTypes::toy: return "toy";
    default: return "";
  }
}

static eng::SpritePtr ItemPicture(MahjongTypes t) {
  std::string name = GoalItem::ItemPictureName(t);
  if (name.empty()) return nullptr;
  return eng::Res().LoadSprite("Textures/Items/" + name, 0.5f, 0.5f);
}

void GoalItem::ShowTileFace() {
  const TargetContent& t = content.target;
  if (face) {
    SetPicture(face, Mahjong::GetSpriteOfMahjong(t.type, t.number));
    int theme = TileTheme::Current();
    // Themes 2 and 3 use the smaller face. The scale is written for the other themes as well, so
    // switching back restores full size.
    float s = theme == 2 || theme == 3 ? kSmallFaceScale : 1.f;
    face->gameObject()->localScale = s == 1.f ? eng::Vec3{1, 1, 1} : eng::Vec3{s, s, 0};
  }
  if (back) {
    // Undoes the setting SetGoalContent makes for collect pictures, since the same image serves
    // both kinds of goal.
    back->preserveAspect = false;
    SetPicture(back, Mahjong::GetSpriteOfBackground(t.type));
  }
}

// The number disappears as soon as nothing is left to do, and the finished mark follows
// isFinished.
void GoalItem::ShowCount() {
  Show(finishedImage, content.isFinished);
  if (finshedLabel) {
    finshedLabel->SetText(std::to_string(toGo()));
    Show(finshedLabel, toGo() > 0);
  }
}

void GoalItem::SetGoalContent(const GoalContent& c) {
  // Stored before any drawing, so a goal whose picture is missing can still be matched and
  // counted.
  content = c;
  if (IsTileGoal(c.target.targetType)) {
    ShowTileFace();
    // Must follow ShowTileFace, which puts the plain background on `back`; in classic themes the
    // gold replaces that sprite.
    if (c.target.targetType == TargetType::DestroySpecial) SetGoldenBG();
    else Show(goldCover, false);
  } else {
    auto picture = ItemPicture(c.target.type);
    // Without its picture the item is left as it was.
    if (!picture) {
      LDebug::LogWarning("Goal", std::string("no picture for a collect goal of kind ") + KindName(c.target.type));
      return;
    }
    if (back) {
      back->preserveAspect = true;
      SetPicture(back, picture);
    }
    Show(face, false);
    Show(goldCover, false);
  }
  ShowCount();
  SetNumber();
}

void GoalItem::SetGoldenBG() {
  const TargetContent& t = content.target;
  if (t.targetType != TargetType::Destroy) {
    auto gold = Mahjong::GetGoldSprite();
    // Classic themes swap the background itself for gold, while the others keep it and lay
    // goldCover over it. The cover is hidden in the classic case so that one left from another
    // theme does not remain.
    if (TileTheme::IsClassic(TileTheme::Current())) {
      if (back && gold) SetPicture(back, gold);
      Show(goldCover, false);
    } else {
      if (goldCover) SetPicture(goldCover, gold);
    }
  } else {
    if (back) SetPicture(back, Mahjong::GetSpriteOfBackground(t.type));
    Show(goldCover, false);
  }
}

void GoalItem::SetNumber() {
  if (!numberLabel) return;
  const TargetContent& t = content.target;
  // All three must hold: hints switched on, theme 1, and a wan, tong or tiao tile.
  bool shown = TileTheme::NumberHintsShown() && TileTheme::Current() == 1 && IsNumberedSuit(t.type);
  if (shown) numberLabel->SetText(std::to_string(t.number));
  Show(numberLabel, shown);
}

// Redraws for the current theme without touching the counts. ShowTileFace goes first because it
// resets the background, and SetGoldenBG then puts the gold back where the goal asks for it.
void GoalItem::UpdateImage() {
  const TargetContent& t = content.target;
  if (IsTileGoal(t.targetType)) {
    ShowTileFace();
    SetGoldenBG();
    SetNumber();
    return;
  }
  // Chests and toys look the same on every theme.
  if (t.type == MahjongTypes::bubble || t.type == MahjongTypes::balloon || t.type == MahjongTypes::appleTree) {
    if (auto picture = ItemPicture(t.type); picture && back) SetPicture(back, picture);
  }
}

void GoalItem::AddFinished(int number) {
  if (content.isFinished) return;
  content.finishedNumber += number;
  // The count stops at the target: at 9 of 10, adding 3 stores 10 and the other 2 are dropped. The
  // early return above keeps the sound to one play per goal.
  if (content.finishedNumber >= content.target.targetCount) {
    content.isFinished = true;
    content.finishedNumber = content.target.targetCount;
    LevelFeedback::Play(ActiveLevelContext().feedback.completeGoal);
  }
  ShowCount();
}

void GoalItem::SetFlyItem(MahjongTypes type, int number, TargetType targetType) {
  // The target count of 0 is only a filler, as a flying copy counts nothing. SetGoalContent ends
  // by updating the count display, so the mark and label have to be hidden after it.
  SetGoalContent(GoalContent{TargetContent{type, number, targetType, 0}, 0, false});
  Show(finishedImage, false);
  Show(finshedLabel, false);
}

void GoalItem::SetMahjong(MahjongTypes type, int number) {
  // Only the tile changes; the target type and the counts stay as they were.
  content.target.type = type;
  content.target.number = number;
  ShowTileFace();
  Show(goldCover, false);
  Show(finishedImage, false);
  Show(finshedLabel, false);
}

eng::Seq<> GoalItem::FlyToPos(eng::Vec3 position) {
  // The object can be destroyed during the flight, for instance with its parent, so it is held by
  // handle and checked again after the wait.
  eng::Handle<eng::Object> self = gameObject();
  co_await eng::DoMove(gameObject(), position, Goal::kFlySeconds);
  if (self) eng::Object::Destroy(self.get());
}

// ---------------------------------------------------------------- collected pieces

std::vector<eng::Object*> CollectedPieces::Objects(const CollectItemWrap& w) {
  std::vector<eng::Object*> out;
  auto add = [&out](const auto& list) {
    if (!list) return;
    // A null piece still takes a place in the list, because the length is what gets counted.
    // OnCollectItems lets its copy start from the middle instead.
    for (auto* piece : *list) out.push_back(piece ? piece->gameObject() : nullptr);
  };
  const std::string& t = w.collectType;
  if (t == "bubble") add(w.bubbles);
  else if (t == "appleTree") add(w.appleTrees);
  else if (t == "ballon") add(w.balloons);
  else if (t == "chest") add(w.chests);
  else if (t == "toy") add(w.toys);
  return out;
}

// ---------------------------------------------------------------- Goal

void Goal::Start() {
  if (!score) score = eng::Object::FindObjectOfType<Score>();
}

void Goal::OnEnable() {
  bus_.Subscribe(this, {
    {events::kLevelLoaded, &Goal::OnLevelLoaded},
    {events::kDestroyMahjongs, &Goal::OnDestroyMahjongs},
    {events::kCollectItems, &Goal::OnCollectItems},
    {events::kHintShowChange, &Goal::OnHintShowChange},
    {events::kThemeChanged, &Goal::OnThemeChanged}});
}

void Goal::OnDisable() { bus_.Unsubscribe(); }

void Goal::OnLevelLoaded(EventParam p) {
  const Level* level = p.As<Level>();
  if (!level) {
    LDebug::LogError("Goal", "level-loaded without a level");
    return;
  }
  // Reset here so that the new level can be won; CheckLevelWin does nothing while it is true.
  isWin = false;
  targets = level->targets;
  BuildGoalItems();
}

GoalItem* Goal::MakeItem(eng::Object* parent) {
  eng::Object* o = eng::Res().Instantiate(goalItemTemplate, parent);  // a missing one is logged
  // The component is looked for on the template's root object. When it is not there, the object
  // just made is destroyed and the caller gets null.
  auto* item = o ? o->GetComponent<GoalItem>() : nullptr;
  if (!item) {
    LDebug::LogError("Goal", "the goal item template has no GoalItem");
    if (o) eng::Object::Destroy(o);
  }
  return item;
}

void Goal::BuildGoalItems() {
  eng::Object* parent = content ? content : gameObject();
  for (auto& ch : parent->children()) {
    // Out of the layout now; freed at the end of the frame.
    ch->SetActive(false);
    eng::Object::Destroy(ch.get());
  }
  // The old items exist until the frame ends, so their handles would still match tiles if they
  // stayed in the list.
  goalItemList.clear();
  for (const TargetContent& t : targets) {
    GoalItem* item = MakeItem(parent);
    // A target whose item could not be made gets no entry, so CheckLevelWin does not wait for it.
    if (!item) continue;
    item->SetGoalContent(GoalContent{t, 0, false});
    goalItemList.emplace_back(item);
    item->gameObject()->localScale = {1, 1, 1};
  }
}

eng::ui::Canvas* Goal::InterfaceCanvas() const {
  // Despite its name, UICamera is a canvas. When it is unset, the root of the canvas this panel
  // sits in is used.
  if (UICamera) return UICamera;
  auto* c = gameObject()->GetComponentInParent<eng::ui::Canvas>();
  return c ? c->rootCanvas() : nullptr;
}

eng::Vec3 Goal::ProjectToInterface(eng::Vec3 world) const {
  // Goes from board world to screen pixels, then to canvas units. Without a camera the middle of
  // the screen stands in, (540, 960) on a 1080 by 1920 screen.
  eng::Camera* cam = mainCamera ? mainCamera : eng::Camera::main();
  eng::Vec3 screen = cam ? cam->WorldToScreenPoint(world)
                         : eng::Vec3{eng::Camera::ScreenWidth() * 0.5f, eng::Camera::ScreenHeight() * 0.5f, 0};
  eng::ui::Canvas* canvas = InterfaceCanvas();
  // The root canvas sits at the origin, so its units are the interface's world space.
  eng::Vec2 p = canvas ? canvas->ScreenToCanvas(screen.xy()) : screen.xy();
  return {p.x, p.y, 0};
}

std::vector<GoalItem*> Goal::FlyingItems() const {
  std::vector<GoalItem*> out;
  for (auto& h : flies_)
    if (h && !h->IsDestroying()) out.push_back(h.get());
  return out;
}

eng::Seq<> Goal::FlyGoalItem(MahjongTypes type, int number, eng::Vec3 startPos, GoalItem* goalItem) {
  if (!goalItem) co_return;
  eng::Object* parent = gameObject()->parent() ? gameObject()->parent() : gameObject();
  GoalItem* fly = MakeItem(parent);
  if (!fly) co_return;
  eng::Object* o = fly->gameObject();
  o->SetName("FlyGoalItem");
  // Keeps a layout group on the parent from placing the copy in a row with its other children.
  o->AddComponent<eng::ui::LayoutElement>()->ignoreLayout = true;
  fly->SetFlyItem(type, number, goalItem->content.target.targetType);
  // Placed once now, so the layout keeps the position set below instead of its anchors.
  auto* rt = eng::ui::RectOf(o);
  if (auto* prt = parent->GetComponent<eng::ui::RectTransform>()) rt->Place(prt->rect(), prt->canvasMatrix());
  o->SetPosition(startPos);
  o->localScale = {1, 1, 1};
  flies_.emplace_back(fly);
  // Copies that have landed are destroyed and their handles read as null; dropping them here keeps
  // the list from growing all level long.
  std::erase_if(flies_, [](auto& h) { return !h; });
  auto* dest = goalItem->gameObject()->GetComponent<eng::ui::RectTransform>();
  // A goal item built this frame may not have been laid out, and its position would then be wrong
  // as a destination.
  if (dest && !dest->laidOut()) eng::ui::Canvas::ForceUpdateCanvases();
  // The destination is read once, at the start, so the copy does not follow a goal item that moves
  // during the flight.
  co_await fly->FlyToPos(goalItem->gameObject()->position());
}

// A plain function, not a coroutine: the condition owns its own copy of the handles.
static eng::WaitUntil FliesLanded(std::vector<eng::SeqHandle> flies) {
  // Checked again and again until no flight is running; an empty list passes at once.
  return eng::WaitUntil([flies = std::move(flies)] {
    for (auto& f : flies)
      if (f.IsRunning()) return false;
    return true;
  });
}

void Goal::OnDestroyMahjongs(EventParam p) {
  auto* wrap = p.As<MahjongsWrap>();
  if (!wrap) return;
  // The tiles are only lent for the call: keep what the count and the flies need.
  std::vector<std::pair<MahjongContent, eng::Vec3>> destroyed;
  destroyed.reserve(wrap->mahjongs.size());
  for (Mahjong* m : wrap->mahjongs) {
    if (!m) continue;
    MahjongContent c;
    c.type = m->mahjongTypes;
    c.number = m->number;
    c.isSpecial = m->isSpecial;
    destroyed.emplace_back(c, m->gameObject()->position());
  }
  eng::StartSeq(this, CountMahjongs(std::move(destroyed)));
}

eng::Seq<> Goal::CountMahjongs(std::vector<std::pair<MahjongContent, eng::Vec3>> destroyed) {
  std::vector<eng::SeqHandle> flies;
  for (auto& [tile, world] : destroyed) {
    // Golden tiles count only for DestroySpecial goals and ordinary ones only for Destroy goals,
    // even when type and number agree.
    TargetType kind = tile.isSpecial ? TargetType::DestroySpecial : TargetType::Destroy;
    GoalItem* match = nullptr;
    for (auto& h : goalItemList) {
      GoalItem* item = h.get();
      // Finished goals are passed over, so two goals for the same tile fill in list order. With
      // targets of 2 each and three such tiles, the first takes two and the second one.
      if (!item || item->content.isFinished) continue;
      const TargetContent& t = item->content.target;
      if (t.targetType == kind && t.type == tile.type && t.number == tile.number) {
        match = item;
        break;
      }
    }
    if (!match) continue;
    flies.push_back(eng::StartSeq(this, FlyGoalItem(tile.type, tile.number, ProjectToInterface(world), match)));
    // The count moves when the copy sets off, not when it lands.
    match->AddFinished(1);
  }
  // Checked before the wait, so the win is announced while the last copies are still in the air.
  CheckLevelWin();
  co_await FliesLanded(std::move(flies));
}

void Goal::OnCollectItems(EventParam p) {
  auto* wrap = p.As<CollectItemWrap>();
  if (!wrap) return;
  std::vector<eng::Vec3> starts;
  eng::Vec3 middle = ProjectToInterface({0, 0, 0});
  for (eng::Object* o : CollectedPieces::Objects(*wrap)) starts.push_back(o ? ProjectToInterface(o->position()) : middle);
  eng::StartSeq(this, CountCollected(wrap->collectType, std::move(starts)));
}

eng::Seq<> Goal::CountCollected(std::string collectType, std::vector<eng::Vec3> starts) {
  struct Kind {
    const char* name;
    MahjongTypes type;
  };
  // These names have to equal the collectType strings of the event exactly, "ballon" included; an
  // unknown name matches no row and counts nothing.
  static constexpr Kind kKinds[] = {{"bubble", MahjongTypes::bubble},
                                    {"appleTree", MahjongTypes::appleTree},
                                    {"ballon", MahjongTypes::balloon},
                                    {"chest", MahjongTypes::chest},
                                    {"toy", MahjongTypes::toy}};
  std::vector<eng::SeqHandle> flies;
  for (const Kind& k : kKinds) {
    if (collectType != k.name) continue;
    GoalItem* match = nullptr;
    for (auto& h : goalItemList) {
      GoalItem* item = h.get();
      if (item && item->content.target.targetType == TargetType::Collect && !item->content.isFinished &&
          item->content.target.type == k.type) {
        match = item;
        break;
      }
    }
    if (!match) continue;
    for (const eng::Vec3& start : starts) flies.push_back(eng::StartSeq(this, FlyGoalItem(k.type, 0, start, match)));
    // The whole batch goes to one goal item. With 2 to go and 5 pieces, five copies fly, the count
    // stops at its target, and the surplus does not pass to another goal.
    match->AddFinished((int)starts.size());
  }
  CheckLevelWin();
  if (!flies.empty()) co_await FliesLanded(std::move(flies));
}

void Goal::OnHintShowChange(EventParam) {
  for (auto& h : goalItemList)
    if (h) h->SetNumber();
}

void Goal::OnThemeChanged(EventParam) {
  for (auto& h : goalItemList)
    if (h) h->UpdateImage();
}

void Goal::CheckLevelWin() {
  // Later events in a won level stop here, so the sounds and the two events below come once per
  // level.
  if (isWin) return;
  // Every item has to reach its target. An empty list also passes, so with no goal items the first
  // tile or collect event wins the level.
  isWin = std::all_of(goalItemList.begin(), goalItemList.end(), [](const eng::Handle<GoalItem>& h) {
    // A goal item that is gone (the panel being torn down) wins nothing.
    return h && h->content.finishedNumber >= h->content.target.targetCount;
  });
  if (!isWin) return;
  LevelFeedback::Play(ActiveLevelContext().feedback.completeAllGoals);
  LevelFeedback::Play(ActiveLevelContext().feedback.levelComplete);
  // Null when no Score was set or found; both events are sent even so, and their listeners receive
  // that null.
  Score* s = score.get();
  EventManager::Emit(events::kLevelClear, s);
  EventManager::Emit(events::kCollectStar, s);
}

// The strings are separate from the members: renaming a member in code leaves its described name,
// such as "finshedLabel", unchanged.
void GoalItem::Describe(eng::ClassBuilder<GoalItem>& b) {
  b.Field("back", &GoalItem::back)
      .Field("face", &GoalItem::face)
      .Field("goldCover", &GoalItem::goldCover)
      .Field("numberLabel", &GoalItem::numberLabel)
      .Field("finshedLabel", &GoalItem::finshedLabel)
      .Field("finishedImage", &GoalItem::finishedImage);
}

void Goal::Describe(eng::ClassBuilder<Goal>& b) {
  b.Field("content", &Goal::content)
      .Field("goalItemTemplate", &Goal::goalItemTemplate)
      .Field("UICamera", &Goal::UICamera)
      .Field("mainCamera", &Goal::mainCamera)
      .Field("score", &Goal::score);
}

}  // namespace tf
