#pragma once
#include <string>

namespace texgen {

void DrawTiles(const std::string& root);
void DrawPieces(const std::string& root);
void DrawBackgrounds(const std::string& root);
void DrawInterface(const std::string& root);  // after the tiles and backgrounds
void DrawHome(const std::string& root);

}  // namespace texgen
