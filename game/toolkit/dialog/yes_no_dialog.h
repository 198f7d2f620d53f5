#pragma once
#include <functional>
#include <string>

#include "game/toolkit/dialog/dialog.h"

namespace eng::ui {
class Text;
}

namespace tf {

// A question with OK, and Cancel when a cancel handler is given.
class YesNoDialog : public Dialog {
 public:
  using Callback = std::function<void()>;
  static void Describe(eng::ClassBuilder<YesNoDialog>& b);

  eng::ui::Button* _btnOk = nullptr;
  eng::ui::Button* _btnCancel = nullptr;
  eng::ui::Text* _text = nullptr;
  eng::ui::Text* _okText = nullptr;
  // Where OK sits when Cancel is beside it; alone it is centred.
  float _existCancelOkX = 200;

  void Show(const std::string& info, Callback onOk, Callback onCancel);
  // One button, with its own label.
  void Show(const std::string& info, Callback onOk, const std::string& okText);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Ok();
  void Cancel();
  Callback _onOk, _onCancel;
  int okId_ = 0, cancelId_ = 0;
};

}  // namespace tf
