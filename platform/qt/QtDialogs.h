// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TDialogs on Qt's message box and file dialog: what the program shows to its user.

#include <QStringList>

#include "platform/Dialogs.h"

namespace vantorel {

class TQtDialogs : public TDialogs {
 public:
  // Boxes are modal over the application's active window. Texts may separate lines with CR LF.
  TModalResult MessageDlg(const std::string &text, TMsgDlgType type,
                          const std::vector<TMsgDlgBtn> &buttons,
                          TMsgDlgBtn defaultButton) override;
  // Titled with the application name (QCoreApplication::applicationName).
  void ShowMessage(const std::string &text) override;
  std::optional<std::string> OpenFileName(const TFileDialogRequest &request) override;
  std::optional<std::string> SaveFileName(const TFileDialogRequest &request) override;
  // A list of the items, as wide as its longest line, the first one selected, with OK and
  // Cancel; with search, a search field above it that hides the items it does not find.
  std::optional<int> ChooseFromList(const std::string &title, const std::string &prompt,
                                    const std::vector<std::string> &items,
                                    const TListSearch &search = {}) override;
};

// Qt's name filters for a filter of "description|patterns" pairs joined by '|', such as
// "Confa Files (*.cfa)|*.cfa|All files (*.*)|*.*": one "description (patterns)" entry per pair,
// a bracketed pattern list at the end of the description replaced by the pair's own patterns,
// patterns separated by ';' given blank-separated, and "*.*" (every file) given as "*", as a
// name without a dot is a file too. A trailing description without patterns is dropped.
QStringList QtNameFilters(const std::string &filter);

}  // namespace vantorel
