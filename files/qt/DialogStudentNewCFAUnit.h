#pragma once

// The new-test-file dialog, and the key plumbing shared by the program's small dialogs: their
// key handlers see the virtual-key codes and code page 1251 characters of platform/qt/KeyMapping.h.

#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/qt/KeyMapping.h"

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;

namespace vantorel {

// Virtual-key codes named by the key handlers (the grid's codes as ints).
namespace vk {
inline constexpr int Back = vkBack;
inline constexpr int Tab = vkTab;
inline constexpr int Return = vkReturn;
inline constexpr int Escape = vkEscape;
inline constexpr int Left = vkLeft;
inline constexpr int Up = vkUp;
inline constexpr int Right = vkRight;
inline constexpr int Down = vkDown;
}  // namespace vk

// Routes the key presses of one control through its key-down handler and character filter:
// the key-down handler first (setting the key to 0 consumes it), then, when the key types a
// character, the filter (setting the character to 0 drops it). A consumed key or dropped
// character never reaches the control; Dropped text is dropped without asking the filter.
// Tab and Backtab always pass untouched.
class TKeyRouter : public QObject {
 public:
  using KeyDown = std::function<void(int &key)>;
  using KeyPress = std::function<void(unsigned char &key)>;
  TKeyRouter(QWidget *control, KeyDown keyDown, KeyPress keyPress);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  KeyDown keyDown_;
  KeyPress keyPress_;
};

// A fixed-size dialog placed at the centre of the screen whose buttons are neither default nor
// cancel buttons: Escape does nothing, and Enter presses only a button that has the focus.
// Closing it by its close box gives the result Cancel (QDialog::Rejected).
class TFixedDialog : public QDialog {
 public:
  TFixedDialog(QWidget *owner, int clientWidth, int clientHeight, const QString &caption);

 protected:
  // Widens every label to its whole text in the font this machine gives it (a form's widths
  // fit the font it was drawn in, which a machine may lack), and the dialog as far as a label
  // then needs, keeping the form's left margin on the right. Called once the controls stand.
  void FitLabelsToText();

  void keyPressEvent(QKeyEvent *event) override;
  void showEvent(QShowEvent *event) override;
};

// A one-line edit that, like the system's edits, selects its whole text when it gets the focus
// by the keyboard or by a program's focus move (AutoSelect), or never (AutoSelect off).
class TFormEdit : public QLineEdit {
 public:
  TFormEdit(QWidget *parent, bool autoSelect);

 protected:
  void focusInEvent(QFocusEvent *event) override;

 private:
  bool autoSelect_;
};

// A decimal whole number: leading spaces, one sign, digits, nothing after them, within the
// 32-bit signed range. Nothing otherwise.
std::optional<int> WholeNumber(const std::string &text);

// One line NAME=COUNT of the package list.
struct TPackageEntry {
  std::string name;   // the text before the first '=', never empty
  std::string value;  // the text after the name and the '='
};

// Splits code page 1251 lines into entries, decoded to UTF-8. Lines end at CR LF, CR or LF; a
// line end at the very end does not start another entry. A line without a name (no '=', or
// nothing before it; an empty line) is no entry: its program could not be opened again.
std::vector<TPackageEntry> ParsePackageList(const std::string &cp1251Text);

// The pin count an entry's value gives: the value as a whole number, or 14 when it is not one.
// A count below 1 would build a program without pins, and one above kMaxPinCount a program
// whose file would not open again, so they give 14 as well.
int PackagePinCount(const std::string &value);

// What the user confirmed in the new-file dialog.
struct TNewFileAnswer {
  std::string package;      // the chosen package's name
  std::string description;  // "package, chip, group, surname"
  int pins = 0;             // the package's pin count
  std::string file;         // "group_surname.cfa", no directory

  friend bool operator==(const TNewFileAnswer &, const TNewFileAnswer &) = default;
};

// The dialog in which a student starts a new test program: package, group, surname, chip name.
class TDialogStudentNewCFA : public TFixedDialog {
 public:
  // The check's messages go to `dialogs`, which must outlive the dialog.
  explicit TDialogStudentNewCFA(TDialogs &dialogs, QWidget *owner = nullptr);

  // The package list file, looked up in the current directory.
  static constexpr const char *PackageFileName = "korpusSt.ini";
  // The list used when there is no package list file.
  static constexpr const char *BuiltInPackages = "DIP14=14\r\nDIP16=16\r\n";

  // Loads PackageList from korpusSt.ini when it exists, else from the built-in text, and shows
  // the entries' names in ListKorpusName, in file order. False when the file exists but cannot
  // be read: a message box has then told why, and the list is left empty.
  bool FillPackageList();

  // Fills the list, shows the dialog modally and returns what the user confirmed; nothing when
  // the dialog was closed in any other way (or the package list could not be read).
  std::optional<TNewFileAnswer> AskNewFile();

  // The entry selected in ListKorpusName, or nothing.
  const TPackageEntry *SelectedEntry() const;

  // Event handlers, as the form names them. Key handlers consume a key or drop a character by
  // setting it to 0.
  void ListKorpusNameClick();
  void ListKorpusNameKeyDown(int &key);
  void NgruppyKeyDown(int &key);
  void NgruppyKeyPress(unsigned char &key);
  void StFamKeyDown(int &key);
  void StFamKeyPress(unsigned char &key);
  void NameShemaKeyDown(int &key);
  void NameShemaKeyPress(unsigned char &key);
  void BtOkClick();
  void BtCancelClick();

  std::vector<TPackageEntry> PackageList;

  QLabel *Label1;
  QListWidget *ListKorpusName;
  QLabel *Label2;
  QLineEdit *CountPin;
  QLabel *Label6;
  TFormEdit *Ngruppy;
  QLabel *Label3;
  TFormEdit *StFam;
  QLabel *Label5;
  TFormEdit *NameShema;
  QPushButton *BtOk;
  QPushButton *BtCancel;

 private:
  void BuildControls();
  void RouteKeys();
  // The check of BtOkClick: the message lines for what is missing, empty when all is given.
  std::string MissingFields() const;

  TDialogs &dialogs_;
};

}  // namespace vantorel
