/*
 * Writes small layout files into a temporary asset folder, instantiates them under a canvas
 * through the resource service, and checks the live objects, the errors or the warnings that come
 * back. A behaviour class with many kinds of fields shows how file keys reach members, how paths
 * become references and how events find their handlers. Later tests put sample values into a
 * finished instance and measure its rectangles with the geometry checker. All tests share a
 * fixture that makes the folder, the harness and the canvas, in that order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/layout/layout.h"
#include "engine/layout/layout_check.h"
#include "engine/layout/properties.h"
#include "engine/render/image.h"
#include "engine/resources/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using eng::Vec2;

enum class Mode { Calm, Busy };

// A behaviour class with one member of every kind a file can set.
class Probe : public eng::Component {
 public:
  // Ties the names used in files to members; a key that is not listed here is refused as an
  // unknown property. The handlers are private, but their addresses are taken inside the class, so
  // the loader can still call them through this table.
  static void Describe(eng::ClassBuilder<Probe>& b) {
    b.Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("ratio", &Probe::ratio)
        .Field("label", &Probe::label)
        .Field("at", &Probe::at)
        .Field("tint", &Probe::tint)
        .Field("pic", &Probe::pic)
        .Enum("mode", &Probe::mode, {"Calm", "Busy"})
        .Field("button", &Probe::button)
        .Field("text", &Probe::text)
        .Field("node", &Probe::node)
        .Field("pair", &Probe::pair)
        .Field("texts", &Probe::texts)
        .Field("anyComponent", &Probe::anyComponent)
        .Handler("Click", &Probe::Click)
        .Handler("Toggled", &Probe::Toggled)
        .Handler("Named", &Probe::Named);
  }
  bool flag = false;
  int count = 0;
  float ratio = 0;
  std::string label;
  Vec2 at{};
  eng::Color tint = eng::Color::White();
  eng::SpritePtr pic;
  Mode mode = Mode::Calm;
  // The file gives a node path for these members, and the member's type decides which component is
  // looked up there. Raw pointers, handles, arrays and vectors are all filled this way.
  eng::ui::Button* button = nullptr;
  eng::Handle<eng::ui::Text> text;
  eng::Object* node = nullptr;
  std::array<eng::ui::Image*, 2> pair{};
  std::vector<eng::ui::Text*> texts;
  // The type does not say which component is meant, so the file adds the class after a colon, as
  // in "Ok:Button".
  eng::Handle<eng::Component> anyComponent;

  bool awakeSawButton = false;
  int clicks = 0;
  std::vector<bool> toggles;
  std::vector<std::string> names;

 protected:
  // Records whether the reference was already set at this moment, which a check after loading
  // could not tell.
  void Awake() override { awakeSawButton = button != nullptr; }

 private:
  void Click() { ++clicks; }
  void Toggled(bool on) { toggles.push_back(on); }
  void Named(const std::string& s) { names.push_back(s); }
};

// Probe is registered before any file names it, and the folders come first because an ofstream
// does not create them. The canvas is the parent that Make gives its instances.
struct LayoutLoaderTest : ::testing::Test {
  LayoutLoaderTest() {
    eng::RegisterComponent<Probe>("Probe");
    fs::create_directories(dir.path() + "/T");
    fs::create_directories(dir.path() + "/Pics");
    eng::Image img;
    img.width = 8;
    img.height = 4;
    img.rgba.assign(8 * 4 * 4, 255);
    img.SavePng(dir.path() + "/Pics/dot.png");
    tf::test::HarnessOptions o;
    o.assetDir = dir.path();
    h = std::make_unique<tf::test::Harness>(o);
    canvas = eng::Object::Create("Canvas");
    canvas->AddComponent<eng::ui::Canvas>();
  }
  void Write(const std::string& path, const std::string& json) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the loader reads it.
    std::ofstream(dir.path() + "/" + path + eng::layout::kLayoutExt) << json;
  }
  eng::Resources& res() { return *h->engine().Service<eng::Resources>(); }
  // Instantiates a fresh file and returns the instance (null on an error, kept in `error`).
  eng::Object* Make(const std::string& json) {
    // Parsed layouts are cached by path, so a new number for each call keeps one case from getting
    // the template of another.
    Write("T/Case" + std::to_string(++n), json);
    error.clear();
    return res().Instantiate("T/Case" + std::to_string(n), canvas, &error);
  }

  // Declared before the harness, so it is destroyed after it and the assets stay on disk while the
  // engine lives.
  tf::test::TempDir dir;
  std::unique_ptr<tf::test::Harness> h;
  eng::Object* canvas = nullptr;
  std::string error;
  int n = 0;
};

TEST_F(LayoutLoaderTest, EveryKindOfValueReachesItsMember) {
  eng::Object* o = Make(R"({
    "name": "Root", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0, 1],
                             "sizeDelta": [-20, 40], "anchoredPosition": [5, -6]},
    "scale": [2, 3], "rotation": 15, "layer": 4,
    "components": [{"class": "Probe", "flag": true, "count": -7, "ratio": 0.25, "label": "hi",
                    "at": [1.5, -2], "tint": "#FF800040", "pic": {"path": "Pics/dot", "border": 2},
                    "mode": "Busy", "button": "Ok", "text": "Ok/Label", "node": "", "pair": ["A", "B"],
                    "texts": ["Ok/Label", "Other"], "anyComponent": "Ok:Button"}],
    "children": [
      {"name": "Ok", "rect": {"stretch": [1, 2, 3, 4]},
       "components": [{"class": "Image", "color": "#102030"}, {"class": "Button", "pressedScale": 0.9}],
       "children": [{"name": "Label", "components": [{"class": "Text", "text": "OK", "fontSize": 30,
                                                       "alignment": "LowerRight", "resizeTextForBestFit": true}]}]},
      {"name": "A", "active": false, "components": [{"class": "Image", "type": "Filled", "fillAmount": 0.5}]},
      {"name": "B", "components": [{"class": "Image"}]},
      {"name": "Other", "components": [{"class": "Text"}]}
    ]})");
  ASSERT_NE(o, nullptr) << error;
  EXPECT_EQ(o->parent(), canvas);
  EXPECT_EQ(o->name(), "Root");
  auto* p = o->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -7);
  EXPECT_FLOAT_EQ(p->ratio, 0.25f);
  EXPECT_EQ(p->label, "hi");
  EXPECT_EQ(p->at, (Vec2{1.5f, -2}));
  // The digits run red, green, blue, alpha: FF, 80, 00 and 40 are 255, 128, 0 and 64.
  EXPECT_EQ(p->tint, eng::Color::FromRGBA8(255, 128, 0, 64));
  ASSERT_TRUE(p->pic);
  // A picture can be an object with a path and a border instead of a plain path; the 8 by 4
  // picture is the one the fixture saved.
  EXPECT_EQ(p->pic->borderL, 2);
  EXPECT_EQ(p->pic->texture->width(), 8);
  EXPECT_EQ(p->mode, Mode::Busy);
  // Paths in a file start at the node that holds the component, so the Probe on the root reaches
  // the text as "Ok/Label".
  eng::Object* ok = o->Find("Ok");
  EXPECT_EQ(p->button, ok->GetComponent<eng::ui::Button>());
  EXPECT_EQ(p->text.get(), o->Find("Ok/Label")->GetComponent<eng::ui::Text>());
  EXPECT_EQ(p->node, o);
  // A is inactive, yet the reference to it is filled in like the others.
  EXPECT_EQ(p->pair[0], o->Find("A")->GetComponent<eng::ui::Image>());
  EXPECT_EQ(p->pair[1], o->Find("B")->GetComponent<eng::ui::Image>());
  ASSERT_EQ(p->texts.size(), 2u);
  EXPECT_EQ(p->texts[1], o->Find("Other")->GetComponent<eng::ui::Text>());
  // Ok carries an Image and a Button, so the class after the colon makes the choice.
  EXPECT_EQ(p->anyComponent.get(), ok->GetComponent<eng::ui::Button>());
  // References are there before anything wakes.
  EXPECT_TRUE(p->awakeSawButton);

  auto* rt = eng::ui::RectOf(o);
  EXPECT_EQ(rt->anchorMax, (Vec2{1, 0.5f}));
  EXPECT_EQ(rt->pivot, (Vec2{0, 1}));
  EXPECT_EQ(rt->sizeDelta, (Vec2{-20, 40}));
  EXPECT_EQ(rt->anchoredPosition, (Vec2{5, -6}));
  // The file gives two numbers for scale, and z stays 1.
  EXPECT_EQ(o->localScale, (eng::Vec3{2, 3, 1}));
  EXPECT_FLOAT_EQ(o->localRotation, 15);
  EXPECT_EQ(o->layer, 4);
  // The first two numbers of stretch are the offsets from the lower left corner.
  EXPECT_EQ(eng::ui::RectOf(ok)->offsetMin(), (Vec2{1, 2}));
  EXPECT_EQ(ok->GetComponent<eng::ui::Image>()->color(), eng::Color::FromRGBA8(0x10, 0x20, 0x30));
  EXPECT_FLOAT_EQ(ok->GetComponent<eng::ui::Button>()->pressedScale, 0.9f);
  auto* label = o->Find("Ok/Label")->GetComponent<eng::ui::Text>();
  EXPECT_EQ(label->text(), "OK");
  EXPECT_EQ(label->alignment, eng::ui::TextAnchor::LowerRight);
  EXPECT_TRUE(label->resizeTextForBestFit);
  EXPECT_FALSE(o->Find("A")->activeSelf());
  EXPECT_FLOAT_EQ(o->Find("A")->GetComponent<eng::ui::Image>()->fillAmount(), 0.5f);
  EXPECT_TRUE(o->activeSelf());

  // The tables read values back for anyone inspecting objects.
  const auto* t = eng::ComponentRegistry::Get().Find("Probe");
  EXPECT_EQ(t->FindProp("tint")->get(*p), "#FF800040");
  EXPECT_EQ(t->FindProp("mode")->get(*p), "Busy");
  // A reference reads back as the full path from the canvas, not as the relative "Ok" the file
  // gave.
  EXPECT_EQ(t->FindProp("button")->get(*p), "Canvas/Root/Ok");
  EXPECT_EQ(eng::ComponentRegistry::Get().Find("Image")->FindProp("type")->get(*o->Find("A")->GetComponent<eng::ui::Image>()),
            "Filled");
}

TEST_F(LayoutLoaderTest, EventsCallTheNearestHandlerWhileItIsEnabled) {
  // An event names a class and a handler, and the Probe is looked for on the control's own node
  // and then above it. Here it sits on the root, so all three controls reach the same object.
  eng::Object* o = Make(R"({
    "name": "Root", "components": [{"class": "Probe"}],
    "children": [
      {"name": "Go", "components": [{"class": "Image"}, {"class": "Button", "onClick": "Probe.Click"}]},
      {"name": "Switch", "components": [{"class": "Image"}, {"class": "Toggle", "onValueChanged": "Probe.Toggled"}]},
      {"name": "Box", "components": [{"class": "Image"}, {"class": "InputField", "onEndEdit": "Probe.Named",
                                      "onValueChanged": "Probe.Click"}]}
    ]})");
  ASSERT_NE(o, nullptr) << error;
  auto* p = o->GetComponent<Probe>();
  auto* go = o->Find("Go")->GetComponent<eng::ui::Button>();
  go->Press();
  go->Press();
  EXPECT_EQ(p->clicks, 2);
  o->Find("Switch")->GetComponent<eng::ui::Toggle>()->SetIsOn(true);
  EXPECT_EQ(p->toggles, std::vector<bool>{true});
  auto* box = o->Find("Box")->GetComponent<eng::ui::InputField>();
  box->SetText("ab");  // a handler without arguments takes an event with some
  // Two presses and one change of text make 3.
  EXPECT_EQ(p->clicks, 3);
  // SetText raised only the change event, so the end of editing is invoked by hand; otherwise
  // names would hold "ab" as well.
  box->onEndEdit.Invoke("cat");
  EXPECT_EQ(p->names, std::vector<std::string>{"cat"});
  // The handler's own component decides: the button still fires, but a disabled Probe no longer
  // hears it.
  p->SetEnabled(false);
  go->Press();
  EXPECT_EQ(p->clicks, 3);
}

TEST_F(LayoutLoaderTest, NestedTemplatesAreInstancesRenamedAndPlacedByTheOuterFile) {
  // "Hit" is looked up inside each instance of this cell, not in the file that nests it.
  Write("T/Cell", R"({"name": "Cell", "rect": {"sizeDelta": [50, 60]}, "components": [{"class": "Probe", "button": "Hit"}],
                      "children": [{"name": "Hit", "components": [{"class": "Image"}, {"class": "Button"}]}]})");
  // A nested root takes the name given here instead of Cell, and the outer file can refer to nodes
  // inside it by that name. What it leaves out, such as First's rect, stays as the template has
  // it.
  eng::Object* o = Make(R"({
    "name": "Grid", "components": [{"class": "Probe", "pair": ["First/Hit", "Second/Hit"]}],
    "children": [
      {"name": "First", "template": "T/Cell"},
      {"name": "Second", "template": "T/Cell", "active": false, "rect": {"sizeDelta": [70, 80]}}
    ]})");
  ASSERT_NE(o, nullptr) << error;
  auto* first = o->Find("First");
  auto* second = o->Find("Second");
  ASSERT_TRUE(first && second);
  // Would be equal if the reference belonged to the shared template instead of the instance.
  EXPECT_NE(first->GetComponent<Probe>()->button, second->GetComponent<Probe>()->button);
  EXPECT_EQ(first->GetComponent<Probe>()->button, first->Find("Hit")->GetComponent<eng::ui::Button>());
  EXPECT_EQ(eng::ui::RectOf(first)->sizeDelta, (Vec2{50, 60}));
  EXPECT_EQ(eng::ui::RectOf(second)->sizeDelta, (Vec2{70, 80}));
  EXPECT_FALSE(second->activeSelf());
  // pair holds Images, so "Second/Hit" picks the Image although the node has a Button too.
  EXPECT_EQ(o->GetComponent<Probe>()->pair[1], second->Find("Hit")->GetComponent<eng::ui::Image>());
  // Parsed once: the cached template serves every later instance.
  EXPECT_EQ(res().LoadLayout("T/Cell").get(), res().LoadLayout("T/Cell").get());
}

// Each broken file gives no instance and an error naming the file and the node path.
TEST_F(LayoutLoaderTest, BrokenFilesAreRefusedWithFileAndNodePath) {
  // These two nest each other, which would never end if it were followed. They matter only to the
  // row that nests T/LoopA.
  Write("T/LoopA", R"({"name": "A", "children": [{"name": "B", "template": "T/LoopB"}]})");
  Write("T/LoopB", R"({"name": "B", "children": [{"name": "A", "template": "T/LoopA"}]})");
  // The message is a fragment that follows the file name. A node path leaves out the root's own
  // name: the eleventh row is reported as T/Case11.layout.json: P/X, and the root itself as
  // (root).
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Sparkle"}]}]})",
       ": X: unknown component \"Sparkle\""},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Image", "colour": "#FFFFFF"}]}]})",
       ": X: Image: unknown property 'colour'"},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Text", "fontSize": 1.5}]}]})",
       ": X: Text.fontSize (int) wants a whole number, not 1.5"},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Text", "alignment": "Middle"}]}]})",
       ": X: Text.alignment (enum) wants one of UpperLeft"},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Image", "color": "#12345"}]}]})",
       ": X: Image.color (colour) wants a colour"},
      {R"({"name": "R", "children": [{"name": "X", "rect": {"sizeDelta": [1]}}]})",
       ": X: rect.sizeDelta ([x, y]) wants [x, y]"},
      {R"({"name": "R", "children": [{"name": "X", "size": [1, 2]}]})", ": X: unknown key \"size\""},
      {R"({"name": "R", "children": [{"name": "X"}, {"name": "X"}]})", ": (root): two children named \"X\""},
      {R"({"name": "R", "children": [{"components": []}]})", ": (root): every node needs a \"name\""},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "YesNoDialog", "_btnOk": "X"}]}]})",
       ": X: YesNoDialog: required reference '_btnCancel' is not given"},
      {R"({"name": "R", "children": [{"name": "P", "children": [{"name": "X", "components": [{"class": "Probe", "button": "Nowhere"}]}]}]})",
       ": P/X: 'button': no node 'Nowhere'"},
      {R"({"name": "R", "components": [{"class": "Probe", "button": "X"}], "children": [{"name": "X", "components": [{"class": "Image"}]}]})",
       ": (root): 'button': no Button at 'X'"},
      {R"({"name": "R", "components": [{"class": "Probe", "anyComponent": "X:Toggle"}], "children": [{"name": "X"}]})",
       ": (root): 'anyComponent': no Toggle at 'X'"},
      {R"({"name": "R", "components": [{"class": "Probe"}], "children": [{"name": "X", "components": [{"class": "Button", "onClick": "Probe.Jump"}]}]})",
       ": X: 'onClick': Probe has no handler 'Jump'"},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Button", "onClick": "Probe.Click"}]}]})",
       ": X: 'onClick': no Probe on this node or above it"},
      {R"({"name": "R", "components": [{"class": "Probe"}], "children": [{"name": "X", "components": [{"class": "Toggle", "onValueChanged": "Probe.Named"}]}]})",
       ": X: 'onValueChanged': handler Probe.Named takes other arguments"},
      {R"({"name": "R", "children": [{"name": "X", "template": "T/Missing"}]})", ": X: nested template 'T/Missing'"},
      {R"({"name": "R", "children": [{"name": "X", "template": "T/LoopA"}]})", "nested template cycle: "},
      {R"({"name": "R", "children": [{"name": "X", "components": [{"class": "Image", "sprite": "../secret"}]}]})",
       ": X: Image.sprite (sprite) sprite path '../secret' leaves the asset folder"},
      {R"([1, 2])", ": the file is one root node"},
      {R"({"name": "R", )", ": not valid JSON"},
  };
  for (const Case& c : cases) {
    // Failures inside the loop then show which file they belong to.
    SCOPED_TRACE(c.json);
    const size_t rootsBefore = canvas->childCount();
    EXPECT_EQ(Make(c.json), nullptr);
    // Make has already raised n, so it is the number of the file just written.
    const std::string file = "T/Case" + std::to_string(n) + ".layout.json";
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    h->Step();  // what a failed instance had made is gone at the end of the frame
    EXPECT_EQ((size_t)canvas->childCount(), rootsBefore);
  }
}

TEST_F(LayoutLoaderTest, MissingPicturesAreWarningsAndTheInstanceStillComes) {
  // The path is well formed but no such picture exists, so this warns, while a path that leaves
  // the asset folder is an error above.
  Write("T/Pic", R"({"name": "R", "components": [{"class": "Image", "sprite": "Pics/none"}]})");
  auto parsed = res().ParseLayout("T/Pic");
  ASSERT_TRUE(parsed.tpl);
  ASSERT_EQ(parsed.warnings.size(), 1u);
  EXPECT_NE(parsed.warnings[0].find("T/Pic.layout.json: (root): Image.sprite: missing sprite 'Pics/none'"),
            std::string::npos)
      << parsed.warnings[0];
  EXPECT_NE(res().Instantiate("T/Pic", canvas), nullptr);
}

TEST_F(LayoutLoaderTest, SampleDataSetsValuesThroughTheSameTables) {
  eng::Object* o = Make(R"({"name": "R", "children": [
      {"name": "Title", "components": [{"class": "Text", "text": "placeholder"}]},
      {"name": "Badge", "active": false, "components": [{"class": "Image"}]}]})");
  ASSERT_NE(o, nullptr) << error;
  std::vector<std::string> errors;
  // Keys are node paths, then component classes, then properties; "active" stands beside the
  // classes and concerns the node itself.
  auto sample = nlohmann::json::parse(R"({"Title": {"Text": {"text": "Level 12", "fontSize": 60}},
                                          "Badge": {"active": true, "Image": {"fillAmount": 0.3}}})");
  EXPECT_TRUE(eng::layout::ApplySample(o, sample, "T/R.sample.json", res(), errors));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(o->Find("Title")->GetComponent<eng::ui::Text>()->text(), "Level 12");
  EXPECT_EQ(o->Find("Title")->GetComponent<eng::ui::Text>()->fontSize, 60);
  EXPECT_TRUE(o->Find("Badge")->activeSelf());

  // Three mistakes: a node that does not exist, an unknown property and a component that Title
  // lacks. All are collected, so the first does not hide the others.
  auto bad = nlohmann::json::parse(R"({"Nope": {"active": true}, "Title": {"Text": {"size": 3}, "Button": {}}})");
  EXPECT_FALSE(eng::layout::ApplySample(o, bad, "T/R.sample.json", res(), errors));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("T/R.sample.json: Nope: no such node"), std::string::npos) << errors[0];
}

TEST_F(LayoutLoaderTest, TheCheckerFindsSpillingTextAndSiblingsThatCoverEachOther) {
  // Wide's text runs past 60 units because it may not wrap, and Tall's wraps past a height of 30.
  // A and B are 200 wide with centres 150 apart, so they share 50 units. The rest must stay
  // silent: Shrinks can make its font smaller, Label is A's child and not its sibling, Badge is
  // allowed to lie on C, and Hidden lies on C but is inactive.
  eng::Object* o = Make(R"({"name": "R", "rect": {"stretch": true}, "children": [
      {"name": "Wide", "rect": {"sizeDelta": [60, 80], "anchoredPosition": [0, 600]},
       "components": [{"class": "Text", "text": "far too long for this", "fontSize": 40, "horizontalOverflow": "Overflow"}]},
      {"name": "Tall", "rect": {"sizeDelta": [200, 30], "anchoredPosition": [0, 300]},
       "components": [{"class": "Text", "text": "many words that wrap onto several lines", "fontSize": 40}]},
      {"name": "Fits", "rect": {"sizeDelta": [400, 100], "anchoredPosition": [0, -600]},
       "components": [{"class": "Text", "text": "ok", "fontSize": 40, "horizontalOverflow": "Overflow"}]},
      {"name": "Shrinks", "rect": {"sizeDelta": [60, 30], "anchoredPosition": [0, -750]},
       "components": [{"class": "Text", "text": "shrinks to fit", "resizeTextForBestFit": true, "resizeTextMinSize": 1}]},
      {"name": "A", "rect": {"sizeDelta": [200, 100], "anchoredPosition": [-300, 0]}, "components": [{"class": "Button"}],
       "children": [{"name": "Label", "rect": {"stretch": true}, "components": [{"class": "Text", "text": "A"}]}]},
      {"name": "B", "rect": {"sizeDelta": [200, 100], "anchoredPosition": [-150, 0]}, "components": [{"class": "Button"}]},
      {"name": "C", "rect": {"sizeDelta": [200, 100], "anchoredPosition": [300, 0]}, "components": [{"class": "Button"}]},
      {"name": "Badge", "mayOverlap": true, "rect": {"sizeDelta": [50, 50], "anchoredPosition": [300, 0]},
       "components": [{"class": "Text", "text": "3"}]},
      {"name": "Hidden", "active": false, "rect": {"sizeDelta": [200, 100], "anchoredPosition": [300, 0]},
       "components": [{"class": "Button"}]}
    ]})");
  ASSERT_NE(o, nullptr) << error;
  // No frame has run since the file was instantiated, so the layout is brought up to date before
  // its rectangles are measured.
  eng::ui::Canvas::ForceUpdateCanvases();
  std::set<std::string> mayOverlap;
  // The permission to overlap is read from the parsed template and passed on by node path.
  for (const auto& node : res().LoadLayout("T/Case" + std::to_string(n))->nodes)
    if (node.mayOverlap) mayOverlap.insert(node.path);
  auto found = eng::layout::CheckGeometry(o, "T/R.layout.json", mayOverlap);
  // Joined into one text, so the checks do not depend on the order of findings and a failure
  // prints them all.
  std::string all;
  for (auto& f : found) all += f + "\n";
  ASSERT_EQ(found.size(), 3u) << all;
  // The fragment stops before the measured size, which depends on the font.
  EXPECT_NE(all.find("T/R.layout.json: Wide: text \"far too long for this\" is "), std::string::npos) << all;
  EXPECT_NE(all.find("T/R.layout.json: Tall: text \"many words that wrap onto several lines\" is "), std::string::npos) << all;
  EXPECT_NE(all.find("T/R.layout.json: A: covers B"), std::string::npos) << all;
}

// A control on a framed panel keeps off its rim; wholly outside (a tab) or marked as a corner
// button, it may sit where it likes.
TEST_F(LayoutLoaderTest, TheCheckerFindsAControlOnThePanelsRim) {
  // The panel is 800 by 600. With centred pivots, Inside spans 30 to 130 above the lower edge,
  // clear of it. OnTheRim spans x -500 to -200 and so crosses the left edge at -400, and HangsOver
  // is half above the top. Tab starts 60 - 40 = 20 above the top edge, wholly outside. Corner sits
  // on the corner itself and is excused by its mark.
  eng::Object* o = Make(R"({"name": "R", "rect": {"stretch": true}, "children": [
      {"name": "Panel", "rect": {"sizeDelta": [800, 600]}, "components": [{"class": "Image", "type": "Sliced"}],
       "children": [
        {"name": "Inside", "rect": {"anchor": [0.5, 0], "sizeDelta": [300, 100], "anchoredPosition": [0, 80]},
         "components": [{"class": "Button"}]},
        {"name": "OnTheRim", "rect": {"anchor": [0.5, 0], "sizeDelta": [300, 100], "anchoredPosition": [-350, 55]},
         "components": [{"class": "Button"}]},
        {"name": "HangsOver", "rect": {"anchor": [0.5, 1], "sizeDelta": [100, 100], "anchoredPosition": [200, 0]},
         "components": [{"class": "Button"}]},
        {"name": "Corner", "mayOverlap": true, "rect": {"anchor": [1, 1], "sizeDelta": [100, 100]},
         "components": [{"class": "Button"}]},
        {"name": "Tab", "rect": {"anchor": [0.5, 1], "sizeDelta": [200, 80], "anchoredPosition": [0, 60]},
         "components": [{"class": "Button"}]}]}]})");
  ASSERT_NE(o, nullptr) << error;
  eng::ui::Canvas::ForceUpdateCanvases();
  // The excused path is given by hand here, relative to the root, instead of being gathered from
  // the template.
  auto found = eng::layout::CheckGeometry(o, "T/R.layout.json", {"Panel/Corner"});
  std::string all;
  for (auto& f : found) all += f + "\n";
  ASSERT_EQ(found.size(), 2u) << all;
  EXPECT_NE(all.find("T/R.layout.json: Panel/OnTheRim: sits on the edge of Panel"), std::string::npos) << all;
  EXPECT_NE(all.find("T/R.layout.json: Panel/HangsOver: sits on the edge of Panel"), std::string::npos) << all;
}

}  // namespace
