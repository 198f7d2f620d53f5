/*
 * Board piece templates are registered by passing on to RegisterBoostTemplates.
 */
#include "game/board/board_pieces.h"

namespace tf {

void RegisterBoardPieceTemplates() { RegisterBoostTemplates(); }

}  // namespace tf
