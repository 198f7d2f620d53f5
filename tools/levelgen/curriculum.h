#pragma once
// The recipe of each generated level of the campaign, by its number: board, suits, mechanics
// and goals grow with the level, and each level's place on the curve shapes its load.
#include "game/autoplay/level_generator.h"

namespace tf::levelgen {

Recipe CurriculumRecipe(int level);
// A recipe in the manner of an existing level (its board, suits, obstacles, items and goals),
// for a new level in its place when it cannot be tuned to its place on the curve.
Recipe RecipeLike(const Level& level);

// The tutorial page a level opens with, or empty (a mechanic's first level).
std::string CurriculumGuide(int level);

}  // namespace tf::levelgen
