#include "platform/Dialogs.h"

namespace vantorel {

void TScriptedDialogs::ReplyButton(TModalResult result) {
  replies_.push_back({false, result, std::nullopt});
}

void TScriptedDialogs::ReplyFile(std::optional<std::string> fileName) {
  replies_.push_back({true, TModalResult::None, std::move(fileName)});
}

TModalResult TScriptedDialogs::MessageDlg(const std::string &text, TMsgDlgType type,
                                          const std::vector<TMsgDlgBtn> &buttons,
                                          TMsgDlgBtn defaultButton) {
  calls_.push_back({Kind::MessageDlg, text, type, buttons, defaultButton, {}});
  if (replies_.empty() || replies_.front().isFile) {
    unexpected_.push_back("message box: " + text);
    return TModalResult::Cancel;
  }
  const TModalResult result = replies_.front().button;
  replies_.pop_front();
  return result;
}

void TScriptedDialogs::ShowMessage(const std::string &text) {
  calls_.push_back({Kind::ShowMessage, text, TMsgDlgType::Custom, {TMsgDlgBtn::OK}, TMsgDlgBtn::OK, {}});
}

std::optional<std::string> TScriptedDialogs::NextFile(Kind kind, const TFileDialogRequest &request) {
  calls_.push_back({kind, request.title, TMsgDlgType::Custom, {}, TMsgDlgBtn::OK, request});
  if (replies_.empty() || !replies_.front().isFile) {
    unexpected_.push_back("file dialog: " + request.title);
    return std::nullopt;
  }
  auto fileName = replies_.front().fileName;
  replies_.pop_front();
  return fileName;
}

std::optional<std::string> TScriptedDialogs::OpenFileName(const TFileDialogRequest &request) {
  return NextFile(Kind::OpenFile, request);
}

std::optional<std::string> TScriptedDialogs::SaveFileName(const TFileDialogRequest &request) {
  return NextFile(Kind::SaveFile, request);
}

}  // namespace vantorel
