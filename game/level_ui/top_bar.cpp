/*
 * Instantiates the top bar layout and gathers its parts into one struct, so callers hold direct
 * pointers instead of searching the object tree.
 */
#include "game/level_ui/top_bar.h"

#include "engine/resources/resources.h"
#include "engine/ui/text.h"
#include "game/board/score.h"
#include "game/level_ui/goal.h"

namespace tf {

LevelTopBar BuildLevelTopBar(eng::Object* canvasParent) {
  LevelTopBar out;
  out.root = eng::Res().Instantiate(kLevelTopBarPath, canvasParent);
  if (!out.root) return out;  // logged; the level plays without its bar
  // The bar and the title are found by node name, so renaming those nodes in the layout leaves
  // these pointers null.
  out.bar = out.root->Find("TopBar");
  if (auto* title = out.root->Find("TopBar/LevelTitle")) out.title = title->GetComponent<eng::ui::Text>();
  out.goal = out.root->GetComponentInChildren<Goal>(true);
  out.score = out.root->GetComponentInChildren<Score>(true);
  return out;
}

}  // namespace tf
