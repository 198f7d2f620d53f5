#pragma once
// The recipe of each generated level of the campaign, by its number: board, suits, mechanics
// and goals grow with the level, and each level's place on the curve shapes its load.
#include "game/autoplay/level_generator.h"

namespace tf::levelgen {

Recipe CurriculumRecipe(int level);
// The tutorial page a level opens with, or empty (a mechanic's first level).
std::string CurriculumGuide(int level);

}  // namespace tf::levelgen
