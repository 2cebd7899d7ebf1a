#include "files/qt/DialogStudentNewCFAUnit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <climits>
#include <filesystem>

#include "files/ParseUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/System.h"

namespace vantorel {

// ---------------------------------------------------------------------------------------------
// Keys

TKeyRouter::TKeyRouter(QWidget *control, KeyDown keyDown, KeyPress keyPress)
    : QObject(control), keyDown_(std::move(keyDown)), keyPress_(std::move(keyPress)) {
  control->installEventFilter(this);
}

bool TKeyRouter::eventFilter(QObject *, QEvent *event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto &keyEvent = static_cast<const QKeyEvent &>(*event);
  if (keyEvent.key() == Qt::Key_Tab || keyEvent.key() == Qt::Key_Backtab) return false;
  if (const std::optional<unsigned short> virtualKey = VirtualKeyOf(keyEvent);
      virtualKey && keyDown_) {
    int key = *virtualKey;
    keyDown_(key);
    if (key == 0) return true;
  }
  const TTypedChar typed = TypedCharOf(keyEvent, TChordText::Kept);
  switch (typed.kind) {
    case TTypedChar::Kind::None:
      return false;
    case TTypedChar::Kind::Dropped:
      return true;
    case TTypedChar::Kind::Byte:
      break;
  }
  if (!keyPress_) return false;
  unsigned char character = typed.byte;
  keyPress_(character);
  return character == 0;
}

// ---------------------------------------------------------------------------------------------
// Dialog plumbing

TFixedDialog::TFixedDialog(QWidget *owner, int clientWidth, int clientHeight,
                           const QString &caption)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setFixedSize(clientWidth, clientHeight);
}

void TFixedDialog::FitLabelsToText() {
  const int margin = childrenRect().left();
  QSize client = size();
  for (QLabel *label : findChildren<QLabel *>()) {
    label->resize(label->size().expandedTo(label->sizeHint()));
    const QRect place = label->geometry();
    client = client.expandedTo(QSize(place.right() + 1 + margin, place.bottom() + 1 + margin));
  }
  setFixedSize(client);
}

void TFixedDialog::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A focused button is pressed by Enter; nothing else is.
      if (auto *button = qobject_cast<QPushButton *>(focusWidget())) button->click();
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TFixedDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (const QScreen *shown = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
  }
}

TFormEdit::TFormEdit(QWidget *parent, bool autoSelect)
    : QLineEdit(parent), autoSelect_(autoSelect) {}

void TFormEdit::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      return;
    default:
      break;
  }
  if (autoSelect_) {
    selectAll();
  } else {
    deselect();
  }
}

// ---------------------------------------------------------------------------------------------
// Package list

std::optional<int> WholeNumber(const std::string &text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) return std::nullopt;
  long long magnitude = 0;
  for (; pos < text.size(); ++pos) {
    if (text[pos] < '0' || text[pos] > '9') return std::nullopt;
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > -static_cast<long long>(INT_MIN)) return std::nullopt;
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::vector<TPackageEntry> ParsePackageList(const std::string &cp1251Text) {
  std::vector<TPackageEntry> entries;
  std::size_t pos = 0;
  while (pos < cp1251Text.size()) {
    const std::size_t end = cp1251Text.find_first_of("\r\n", pos);
    const std::string line =
        cp1251Text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    const std::size_t equals = line.find('=');
    const std::size_t nameLength = equals == std::string::npos ? 0 : equals;
    const std::string value = line.size() > nameLength ? line.substr(nameLength + 1) : "";
    // A program without a package name could be saved but never opened again, nor tested.
    if (nameLength > 0) {
      entries.push_back({Cp1251ToUtf8(line.substr(0, nameLength)), Cp1251ToUtf8(value)});
    }
    if (end == std::string::npos) break;
    pos = end + 1;
    if (cp1251Text[end] == '\r' && pos < cp1251Text.size() && cp1251Text[pos] == '\n') ++pos;
  }
  return entries;
}

int PackagePinCount(const std::string &value) {
  const auto count = WholeNumber(value);
  return count && *count >= 1 && *count <= kMaxPinCount ? *count : 14;
}

// ---------------------------------------------------------------------------------------------
// The dialog

namespace {

QFont TahomaPixels(int pixels) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixels);
  return font;
}

QString Text(const std::string &utf8) {
  return QString::fromUtf8(utf8);
}
std::string Text(const QString &text) {
  return text.toStdString();
}

bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0xA8 || c == 0xB8 || c >= 0xC0;
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

QLabel *MakeLabel(QWidget *parent, const char *utf8, const QRect &place, bool tahoma13) {
  auto *label = new QLabel(QString::fromUtf8(utf8), parent);
  label->setGeometry(place);
  if (tahoma13) label->setFont(TahomaPixels(13));
  return label;
}

TFormEdit *MakeEdit(QWidget *parent, const QRect &place, bool autoSelect) {
  auto *edit = new TFormEdit(parent, autoSelect);
  edit->setGeometry(place);
  edit->setFont(TahomaPixels(13));
  return edit;
}

QPushButton *MakeButton(QWidget *parent, const char *caption, const QRect &place) {
  auto *button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setGeometry(place);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

}  // namespace

TDialogStudentNewCFA::TDialogStudentNewCFA(TDialogs &dialogs, QWidget *owner)
    : TFixedDialog(owner, 411, 137, QString::fromUtf8("Создание нового файла")), dialogs_(dialogs) {
  setFont(TahomaPixels(11));
  BuildControls();
  RouteKeys();
  FitLabelsToText();
}

void TDialogStudentNewCFA::BuildControls() {
  Label1 = MakeLabel(this, "Тип корпуса:", {5, 2, 77, 16}, true);
  ListKorpusName = new QListWidget(this);
  ListKorpusName->setGeometry(5, 25, 121, 44);
  ListKorpusName->setFont(TahomaPixels(13));
  ListKorpusName->setSelectionMode(QAbstractItemView::SingleSelection);
  ListKorpusName->setUniformItemSizes(true);
  Label2 = MakeLabel(this, "Кол-во выводов:", {5, 68, 87, 13}, false);
  CountPin = new QLineEdit(QString::fromUtf8("выберите тип корпуса"), this);
  CountPin->setGeometry(5, 83, 121, 21);
  CountPin->setEnabled(false);
  CountPin->setReadOnly(true);
  CountPin->setFocusPolicy(Qt::NoFocus);
  Label6 = MakeLabel(this, "№ группы:", {130, 2, 65, 16}, true);
  Ngruppy = MakeEdit(this, {130, 25, 67, 24}, false);
  Ngruppy->setMaxLength(6);
  Ngruppy->setText(QStringLiteral("03-"));
  Label3 = MakeLabel(this, "Фамилия студента:", {204, 2, 114, 16}, true);
  StFam = MakeEdit(this, {202, 25, 206, 24}, true);
  Label5 = MakeLabel(this, "Наименование микросхемы:", {130, 55, 166, 16}, true);
  NameShema = MakeEdit(this, {130, 80, 277, 24}, true);
  BtOk = MakeButton(this, "Ok", {243, 108, 75, 25});
  BtCancel = MakeButton(this, "Cancel", {331, 108, 75, 25});

  const std::pair<QWidget *, const char *> names[] = {
      {Label1, "Label1"}, {ListKorpusName, "ListKorpusName"},
      {Label2, "Label2"}, {CountPin, "CountPin"},
      {Label6, "Label6"}, {Ngruppy, "Ngruppy"},
      {Label3, "Label3"}, {StFam, "StFam"},
      {Label5, "Label5"}, {NameShema, "NameShema"},
      {BtOk, "BtOk"},     {BtCancel, "BtCancel"}};
  for (const auto &[control, name] : names) control->setObjectName(QString::fromLatin1(name));

  setTabOrder(ListKorpusName, Ngruppy);
  setTabOrder(Ngruppy, StFam);
  setTabOrder(StFam, NameShema);
  setTabOrder(NameShema, BtOk);
  setTabOrder(BtOk, BtCancel);
  ListKorpusName->setFocus();

  connect(ListKorpusName, &QListWidget::itemSelectionChanged, this,
          [this] { ListKorpusNameClick(); });
  connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
  connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
}

void TDialogStudentNewCFA::RouteKeys() {
  new TKeyRouter(
      ListKorpusName,
      [this](int &key) {
        ListKorpusNameKeyDown(key);
        // A list without a selection selects its caret item on the first arrow key, rather
        // than the item after it.
        if ((key == vk::Up || key == vk::Down) && ListKorpusName->selectedItems().isEmpty() &&
            ListKorpusName->count() > 0) {
          ListKorpusName->setCurrentRow(std::max(ListKorpusName->currentRow(), 0));
          key = 0;
        }
      },
      nullptr);
  new TKeyRouter(
      Ngruppy, [this](int &key) { NgruppyKeyDown(key); },
      [this](unsigned char &key) { NgruppyKeyPress(key); });
  new TKeyRouter(
      StFam, [this](int &key) { StFamKeyDown(key); },
      [this](unsigned char &key) { StFamKeyPress(key); });
  new TKeyRouter(
      NameShema, [this](int &key) { NameShemaKeyDown(key); },
      [this](unsigned char &key) { NameShemaKeyPress(key); });
}

bool TDialogStudentNewCFA::FillPackageList() {
  // Refilling must not leave list rows without entries behind them.
  PackageList.clear();
  ListKorpusName->clear();
  std::string text = BuiltInPackages;
  std::error_code ignored;
  const std::filesystem::path file(PackageFileName);
  if (std::filesystem::exists(file, ignored) && !std::filesystem::is_directory(file, ignored)) {
    std::string error;
    const auto read = ReadTextFileCrLf(PackageFileName, error);
    if (!read) {
      dialogs_.ShowMessage(std::string("Не удается прочитать файл ") + PackageFileName + ": " +
                           error);
      return false;
    }
    text = *read;
  }
  PackageList = ParsePackageList(text);
  for (const TPackageEntry &entry : PackageList) {
    auto *item = new QListWidgetItem(Text(entry.name), ListKorpusName);
    item->setSizeHint(QSize(ListKorpusName->viewport()->width(), 16));
  }
  return true;
}

std::optional<TNewFileAnswer> TDialogStudentNewCFA::AskNewFile() {
  if (!FillPackageList()) return std::nullopt;
  if (exec() != QDialog::Accepted) return std::nullopt;
  const TPackageEntry *entry = SelectedEntry();
  if (entry == nullptr) return std::nullopt;
  TNewFileAnswer answer;
  answer.package = entry->name;
  answer.pins = PackagePinCount(entry->value);
  const std::string group = Text(Ngruppy->text());
  const std::string surname = Text(StFam->text());
  answer.file = group + "_" + surname + ".cfa";
  answer.description =
      answer.package + ", " + Text(NameShema->text()) + ", " + group + ", " + surname;
  return answer;
}

const TPackageEntry *TDialogStudentNewCFA::SelectedEntry() const {
  const QList<QListWidgetItem *> selected = ListKorpusName->selectedItems();
  if (selected.isEmpty()) return nullptr;
  const int row = ListKorpusName->row(selected.front());
  if (row < 0 || row >= static_cast<int>(PackageList.size())) return nullptr;
  return &PackageList[row];
}

void TDialogStudentNewCFA::ListKorpusNameClick() {
  const TPackageEntry *entry = SelectedEntry();
  CountPin->setText(entry != nullptr ? Text(entry->value) : QString());
}

void TDialogStudentNewCFA::ListKorpusNameKeyDown(int &key) {
  if (key == vk::Return || key == vk::Right) {
    key = 0;
    Ngruppy->setFocus(Qt::OtherFocusReason);
    Ngruppy->setCursorPosition(3);
  } else if (key == vk::Left) {
    key = 0;
    BtCancel->setFocus(Qt::OtherFocusReason);
  }
}

void TDialogStudentNewCFA::NgruppyKeyDown(int &key) {
  if (key == vk::Return || key == vk::Right) {
    StFam->setFocus(Qt::OtherFocusReason);
  } else if (key == vk::Left) {
    ListKorpusName->setFocus(Qt::OtherFocusReason);
  } else if (key == vk::Down) {
    NameShema->setFocus(Qt::OtherFocusReason);
  }
  if (key == vk::Left || key == vk::Right) key = 0;
}

void TDialogStudentNewCFA::NgruppyKeyPress(unsigned char &key) {
  if (key != vk::Back && key != '-' && !IsDigit(key)) key = 0;
}

void TDialogStudentNewCFA::StFamKeyDown(int &key) {
  if (key == vk::Return || key == vk::Right || key == vk::Down) {
    NameShema->setFocus(Qt::OtherFocusReason);
  } else if (key == vk::Left) {
    Ngruppy->setFocus(Qt::OtherFocusReason);
  }
}

void TDialogStudentNewCFA::StFamKeyPress(unsigned char &key) {
  if (key != vk::Back && !IsLetter(key)) key = 0;
}

void TDialogStudentNewCFA::NameShemaKeyDown(int &key) {
  if (key == vk::Return || key == vk::Right || key == vk::Down) {
    BtOk->setFocus(Qt::OtherFocusReason);
  } else if (key == vk::Left || key == vk::Up) {
    StFam->setFocus(Qt::OtherFocusReason);
  }
}

void TDialogStudentNewCFA::NameShemaKeyPress(unsigned char &key) {
  if (key != vk::Back && !IsLetter(key) && !IsDigit(key)) key = 0;
}

std::string TDialogStudentNewCFA::MissingFields() const {
  std::string message;
  if (SelectedEntry() == nullptr) message += "Не указан тип корпуса\r\n";
  const QString group = Ngruppy->text();
  if (group.size() < 3 || group == QStringLiteral("03-")) message += "Не указан номер группы\r\n";
  if (StFam->text().isEmpty()) message += "Не указана фамилия\r\n";
  if (NameShema->text().isEmpty()) message += "Не указано наименованиие микросхемы\r\n";
  return message;
}

void TDialogStudentNewCFA::BtOkClick() {
  std::string message = MissingFields();
  if (message.empty()) {
    accept();
    return;
  }
  message.resize(message.size() - 2);  // the last line goes without its line end
  dialogs_.ShowMessage(message);
}

void TDialogStudentNewCFA::BtCancelClick() {
  reject();
}

}  // namespace vantorel
