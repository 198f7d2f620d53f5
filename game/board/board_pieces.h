#pragma once
// Board pieces the board itself makes besides suit tiles: the boosts and the bubbles of the
// fixed layer, and the items of the layout.
#include "game/board/boost.h"
#include "game/board/items/bubble.h"
#include "game/board/items/fix_target.h"
#include "game/board/items/items.h"

namespace tf {

// Registers the boost template and its effects (the bubble and item templates come with the tiles').
void RegisterBoardPieceTemplates();

}  // namespace tf
