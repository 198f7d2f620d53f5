#pragma once
#include <string>

#include "engine/core/event.h"

namespace eng {

// The game's window, as the interface sees it (a phone port implements the same).
class Window {
 public:
  virtual ~Window() = default;
  // Text typed while text input is on, after any input-method composition (CJK included).
  Event<const std::string&> textInput;
  // The input method's text being composed, with the cursor position in it.
  Event<const std::string&, int> textEditing;
  // Text input starts on request (shows the input method); the rectangle is where the field
  // sits, in output pixels, so the composition window appears next to it.
  virtual void StartTextInput(int x, int y, int w, int h) = 0;
  virtual void StopTextInput() = 0;
  virtual bool textInputActive() const = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;
  // The window's drawable size in real pixels (the picture is letterboxed inside it).
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
};

}  // namespace eng
