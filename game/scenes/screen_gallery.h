#pragma once
#include <string>
#include <vector>

namespace eng {
class Object;
class Resources;
class Engine;
}  // namespace eng

namespace tf {

// The scene that shows one template alone on a plain background, with the sample data of
// "<path>.sample.json" beside its layout ("Dialogs/YesNoDialog").
inline constexpr const char* kScreenGalleryScene = "ScreenGallery";

// Registers the gallery scene for one template path. With `samplePlayer` the sample's "@player"
// (lives, coins) is set up first; without, the template shows the data directory's own player.
void RegisterScreenGallery(eng::Engine& engine, const std::string& path, bool samplePlayer = true);

// Every template a player can meet: the layout files under the asset root.
std::vector<std::string> ListScreens(const eng::Resources& res);

}  // namespace tf
