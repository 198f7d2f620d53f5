#pragma once

namespace eng {
class Resources;
}

namespace tf {

// Registers the templates of the shared dialogs ("Dialogs/YesNoDialog").
void RegisterToolkitTemplates(eng::Resources& resources);

}  // namespace tf
