/*
 * Asks a question and runs the handler that belongs to the clicked button, then closes the dialog.
 * Both Show forms end in the first one, which stores the handlers and sets text and layout before
 * activating. Click listeners exist only between OnEnable and OnDisable.
 */
#include "game/toolkit/dialog/yes_no_dialog.h"

#include "engine/layout/properties.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace tf {

void YesNoDialog::Show(const std::string& info, Callback onOk, Callback onCancel) {
  _onOk = std::move(onOk);
  _onCancel = std::move(onCancel);
  // A std::function without a target tests false, so an empty cancel handler makes this a
  // one-button question: Cancel is hidden and OK moves to x 0 instead of _existCancelOkX.
  const bool withCancel = (bool)_onCancel;
  if (_btnCancel) _btnCancel->gameObject()->SetActive(withCancel);
  if (_text) _text->SetText(info);
  if (_btnOk) eng::ui::RectOf(_btnOk->gameObject())->anchoredPosition.x = withCancel ? _existCancelOkX : 0.f;
  Activate();
}

void YesNoDialog::Show(const std::string& info, Callback onOk, const std::string& okText) {
  if (_okText) _okText->SetText(okText);
  Show(info, std::move(onOk), Callback{});
}

void YesNoDialog::OnEnable() {
  if (_btnOk) okId_ = _btnOk->onClick.Add(this, [this] { Ok(); });
  if (_btnCancel) cancelId_ = _btnCancel->onClick.Add(this, [this] { Cancel(); });
}

void YesNoDialog::OnDisable() {
  // Uses the id from the Add in OnEnable, so each enable adds one listener and its disable removes
  // that same one.
  if (_btnOk) _btnOk->onClick.Remove(okId_);
  if (_btnCancel) _btnCancel->onClick.Remove(cancelId_);
}

void YesNoDialog::Ok() {
  // Taken out, so a handler never runs for a later question it was not given for.
  Callback f = std::move(_onOk);
  if (f) f();
  Deactivate();
}

void YesNoDialog::Cancel() {
  Callback f = std::move(_onCancel);
  if (f) f();
  Deactivate();
}


void YesNoDialog::Describe(eng::ClassBuilder<YesNoDialog>& b) {
  b.Base<Dialog>()
      .Field("_btnOk", &YesNoDialog::_btnOk).Required()
      .Field("_btnCancel", &YesNoDialog::_btnCancel).Required()
      .Field("_text", &YesNoDialog::_text).Required()
      .Field("_okText", &YesNoDialog::_okText)
      .Field("_existCancelOkX", &YesNoDialog::_existCancelOkX)
      .Handler("Ok", &YesNoDialog::Ok)
      .Handler("Cancel", &YesNoDialog::Cancel);
}

}  // namespace tf
