#include <QMenuBar>
#include <QToolBar>
#include <cstdio>
#include <functional>

#include "tests/app_commands/WindowFixture.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel::test {
namespace {

using Kind = TScriptedDialogs::Kind;
constexpr const char *kNotReady = "Не могу запустить режим тестирования, устройство не готово";

struct KeysTest : WindowFixture {
 public:
  // Test mode as the window shows it, without a tester: the grid out of edit mode and the
  // commands of test mode.
  void FakeTestMode() {
    window.SetModeCommands(false);
    window.StrGr->SetEditMode(false);
  }
  std::vector<bool> PanelsShown() const {
    return {!window.PanelFile->isHidden(), !window.PanelEdit->isHidden(),
            !window.PanelRejim->isHidden(), !window.PanelTest->isHidden()};
  }
  std::vector<bool> ViewItemsChecked() const {
    return {window.StyleShowFilePanel->isChecked(), window.StyleShowEditPanel->isChecked(),
            window.StyleShowRejimPanel->isChecked(), window.StyleShowTestPanel->isChecked(),
            window.StyleShowConsol->isChecked()};
  }
};

// --- the grid hook's table ---

struct HookCase {
  std::string name;
  std::vector<unsigned char> keys;  // code page 1251
  bool testMode;
  bool consumed;
  std::function<void(KeysTest &)> expect;  // what one press of the key did
  std::string before;                      // a view command clicked first, if any
};

// One instance per key of a row, each on a fresh window.
struct HookKey {
  HookCase row;
  unsigned char key;
};

// A window with a new program, in the row's mode and view state.
void Prepare(TZelkovarform &window, const HookCase &row) {
  window.NewFileAsker = [] { return TNewFileAnswer{"DIP14", "d", 14, "a.cfa"}; };
  window.FileCreate->trigger();
  window.NewFileAsker = nullptr;
  if (!row.before.empty()) {
    window.findChild<QAction *>(QString::fromStdString(row.before))->trigger();
  }
  if (row.testMode) {
    window.SetModeCommands(false);
    window.StrGr->SetEditMode(false);
  }
}

void PrintTo(const HookKey &param, std::ostream *out) {
  *out << param.row.name << " 0x" << std::hex << int(param.key);
}

struct HookKeyTest : KeysTest, testing::WithParamInterface<HookKey> {};

const auto kEditModeAgain = [](KeysTest &t) {
  EXPECT_TRUE(t.window.StrGr->EditMode);
  EXPECT_TRUE(t.window.RejimTest->isEnabled());
  EXPECT_FALSE(t.window.RejimEdit->isEnabled());
  EXPECT_TRUE(t.window.EditSet1->isEnabled());
};
const auto kTesterSought = [](KeysTest &t) {
  EXPECT_TRUE(t.ConsoleHasLineEndingWith(kNotReady));
  EXPECT_TRUE(t.window.StrGr->EditMode);
  EXPECT_TRUE(t.window.RejimTest->isEnabled());
};
const auto kNothingHappened = [](KeysTest &t) {
  EXPECT_FALSE(t.ConsoleShown());
  EXPECT_FALSE(t.ConsoleHasLineEndingWith(kNotReady));
  EXPECT_TRUE(t.intervalShown.empty());
  EXPECT_EQ(t.PanelsShown(), (std::vector<bool>{true, true, true, true}));
};
const auto kConsoleShown = [](KeysTest &t) {
  EXPECT_TRUE(t.ConsoleShown());
  EXPECT_TRUE(t.window.StyleShowConsol->isChecked());
};
const auto kOnlyConsoleBack = [](KeysTest &t) {
  EXPECT_TRUE(t.ConsoleShown());
  EXPECT_EQ(t.PanelsShown(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(t.ViewItemsChecked(), (std::vector<bool>{false, false, false, false, true}));
};
const auto kAllHidden = [](KeysTest &t) {
  EXPECT_EQ(t.PanelsShown(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(t.ViewItemsChecked(), (std::vector<bool>(5, false)));
  EXPECT_FALSE(t.ConsoleShown());
};
const auto kAllShown = [](KeysTest &t) {
  EXPECT_EQ(t.PanelsShown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(t.ViewItemsChecked(), (std::vector<bool>(5, true)));
  EXPECT_TRUE(t.ConsoleShown());
};
// The interval dialog itself needs the runner of a real test mode (TestModeTest).
const auto kStaysInTestMode = [](KeysTest &t) {
  EXPECT_FALSE(t.window.StrGr->EditMode);
  EXPECT_TRUE(t.window.RejimEdit->isEnabled());
  EXPECT_FALSE(t.ConsoleShown());
};

TEST_P(HookKeyTest, TypedIntoTheGridDoesWhatTheTableSays) {
  const HookCase &row = GetParam().row;
  const unsigned char key = GetParam().key;

  // Whether the hook consumes the character, on a window of its own in the same state.
  TScriptedDialogs probeDialogs;
  TZelkovarform probeWindow(probeDialogs);
  probeWindow.IntervalAsker = [](int, int &) { return false; };
  Prepare(probeWindow, row);
  unsigned char probe = key;
  probeWindow.StrGrKeyPress(probe);
  EXPECT_EQ(probe, row.consumed ? 0 : key);

  // What the key does when typed.
  Prepare(window, row);
  TypeChar(window.StrGrView, TextOfByte(key));
  row.expect(*this);
}

const std::vector<HookCase> kHookCases = {
    {"EditInTestMode", {'E', 'e', 0xD3, 0xF3}, true, true, kEditModeAgain, ""},
    {"EditInEditMode", {'E', 'e', 0xD3, 0xF3}, false, false, kNothingHappened, ""},
    {"TestInEditMode", {'T', 't', 0xC5, 0xE5}, false, true, kTesterSought, ""},
    {"Console", {'K', 'k', 0xC4, 0xE4}, false, true, kConsoleShown, ""},
    {"ConsoleInTestMode", {'k', 0xE4}, true, true, kConsoleShown, ""},
    {"ConsoleAfterHideAll", {'k'}, false, true, kOnlyConsoleBack, "StyleHideAll"},
    {"NotConsole", {0xEA, 0xEB}, false, false, kNothingHappened, ""},  // к л
    {"HideAll", {']', '}', 0xDA, 0xFA}, false, true, kAllHidden, ""},
    {"ShowAll", {'[', '{', 0xD5, 0xF5}, false, true, kAllShown, "StyleShowEditPanel"},
    {"IntervalInTestMode", {'I', 'i', 0xD8, 0xF8}, true, true, kStaysInTestMode, ""},
    {"IntervalInEditMode", {'I', 'i', 0xD8, 0xF8}, false, false, kNothingHappened, ""},
};

std::vector<HookKey> EveryKey() {
  std::vector<HookKey> keys;
  for (const HookCase &row : kHookCases) {
    for (const unsigned char key : row.keys) keys.push_back({row, key});
  }
  return keys;
}

INSTANTIATE_TEST_SUITE_P(Table, HookKeyTest, testing::ValuesIn(EveryKey()), [](const auto &param) {
  char code[8];
  std::snprintf(code, sizeof code, "_%02X", param.param.key);
  return param.param.row.name + code;
});

// T in test mode is not the hook's: it goes on to the runner and the grid.
TEST_F(KeysTest, TestModeKeyIsLeftAloneInTestMode) {
  NewProgram();
  FakeTestMode();
  unsigned char key = 't';
  window.StrGrKeyPress(key);
  EXPECT_EQ(key, 't');
  EXPECT_FALSE(ConsoleHasLineEndingWith(kNotReady));
}

// --- the Ctrl keys ---

TEST_F(KeysTest, AtStartTheWindowHandlesCtrlNAndCtrlOButNotCtrlS) {
  ASSERT_FALSE(window.StrGrView->isVisible());
  QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.Calls().empty()) << "Ctrl+S does nothing at start";
  QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(newFileAsked, 1);
  dialogs.ReplyFile(std::nullopt);
  QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(DialogKinds(), (std::vector<Kind>{Kind::OpenFile}));
  // k is a grid key only: before a program is shown it does nothing.
  QTest::keyClick(&window, Qt::Key_K);
  EXPECT_FALSE(ConsoleShown());
  QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(KeysTest, CtrlKeysInTheGridAreConsumedEvenWhileTheirItemIsDisabled) {
  NewProgram();
  window.FileSave->setEnabled(false);
  for (const unsigned char key : {0x0E, 0x0F, 0x13}) {
    unsigned char probe = key;
    window.StrGrKeyPress(probe);
    EXPECT_EQ(probe, 0) << int(key);
  }
  EXPECT_EQ(newFileAsked, 2) << "New once for the program, once for Ctrl+N";
  EXPECT_EQ(DialogKinds(), (std::vector<Kind>{Kind::OpenFile})) << "no save dialog";
}

// --- forwarded commands, Edit pin names, view commands ---

TEST_F(KeysTest, ForwardedCommandsDoWhatTheirKeysDo) {
  NewProgram(4);
  // Typing a level moves the cursor on, so each command starts on the same cell.
  struct LevelCase {
    QAction *item;
    TLevel expected;
  };
  for (const LevelCase &row :
       {LevelCase{window.EditSet1, Level1}, LevelCase{window.EditSet0, Level0},
        LevelCase{window.EditSetNA, LevelX}}) {
    window.StrGr->SetCurrentCell(3, 2);
    row.item->trigger();
    EXPECT_EQ(window.StrGr->GetCell(3, 2)->Expected, row.expected)
        << row.item->objectName().toStdString();
  }
  window.StrGr->SetCurrentCell(3, 2);
  const TLevel pullUp = window.StrGr->GetCell(3, 2)->PullUp;
  window.EditResistor->trigger();
  EXPECT_NE(window.StrGr->GetCell(3, 2)->PullUp, pullUp);

  window.StrGr->SetCurrentCell(3, 2);
  window.EditInsInfa->trigger();
  EXPECT_EQ(window.StrGr->LastStepNumber(), 2);
  window.EditDelInfa->trigger();
  EXPECT_EQ(window.StrGr->LastStepNumber(), 1);
  window.StrGr->SetCurrentCell(3, 2);
  window.EditInsDelConfa->trigger();
  ASSERT_NE(window.StrGr->GetLine(4), nullptr);
  EXPECT_EQ(window.StrGr->GetLine(4)->Kind, KindConfig);

  window.StyleSizePlus->trigger();
  EXPECT_EQ(window.StrGr->CellSize(), 32);
  window.StyleSizeMinus->trigger();
  window.StyleSizeMinus->trigger();
  EXPECT_EQ(window.StrGr->CellSize(), 28);
  window.StyleSizeDefault->trigger();
  EXPECT_EQ(window.StrGr->CellSize(), 30);

  // Clear results in edit mode: no tester touched (there is none), the results cleared.
  window.StrGr->GetCell(3, 2)->Result = Level1;
  window.TestClearResult->trigger();
  EXPECT_EQ(window.StrGr->GetCell(3, 2)->Result, LevelX);
}

TEST_F(KeysTest, EditPinNamesPutsTheCursorOnPinOneOfTheNameColumn) {
  NewProgram();
  window.StrGr->SetCurrentCell(3, 5);
  window.EditNamePins->trigger();
  EXPECT_EQ(window.StrGr->Col(), 1);
  EXPECT_EQ(window.StrGr->Row(), 1);
  EXPECT_TRUE(window.StrGr->NameEditing());
}

TEST_F(KeysTest, PanelItemsToggleTheirBarsAndShowAllChecksEverything) {
  window.StyleShowFilePanel->trigger();
  window.StyleShowTestPanel->trigger();
  EXPECT_EQ(PanelsShown(), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(ViewItemsChecked(), (std::vector<bool>{false, true, true, false, false}));
  window.StyleShowFilePanel->trigger();
  EXPECT_EQ(PanelsShown(), (std::vector<bool>{true, true, true, false}));
  window.StyleShowAll->trigger();
  EXPECT_EQ(PanelsShown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(ViewItemsChecked(), (std::vector<bool>(5, true)));
  EXPECT_FALSE(window.PMenu->isHidden()) << "the menu bar is never hidden";
  window.StyleHideAll->trigger();
  EXPECT_FALSE(window.PMenu->isHidden());
  EXPECT_FALSE(ConsoleShown());
}

// --- letters typed into a pin name ---

TEST_F(KeysTest, LettersAndBracketsTypedIntoAPinNameStayInTheName) {
  NewProgram();
  const std::size_t consoleLines = ConsoleLines().size();
  window.EditNamePins->trigger();
  QLineEdit *editor = window.StrGrView->InplaceEditor();
  ASSERT_TRUE(editor->isVisible());
  editor->selectAll();
  TypeText(editor, "Out[t]k,E{i}");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(window.StrGr->GetPinName(1), "Out[t]k E{i}") << "the comma cleaned to a blank";

  ASSERT_EQ(window.StrGr->Row(), 2);
  editor->selectAll();
  TypeText(editor, "УзелДх");  // the Cyrillic twins of e, t, k and [
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(window.StrGr->GetPinName(2), "УзелДх");

  EXPECT_TRUE(window.StrGr->EditMode);
  EXPECT_TRUE(window.RejimTest->isEnabled());
  EXPECT_FALSE(ConsoleShown());
  EXPECT_EQ(ConsoleLines().size(), consoleLines) << "no tester was sought";
  EXPECT_EQ(PanelsShown(), (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(intervalShown.empty());

  // The Ctrl keys still act from the editor.
  const std::string dir = MakeTempDir("names");
  dialogs.ReplyFile(dir + "named.cfa");
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(DialogKinds(), (std::vector<Kind>{Kind::SaveFile}));
  EXPECT_FALSE(window.StrGr->Modified);
}

TEST_F(KeysTest, OutsideNameEditingTheLettersStillCommand) {
  NewProgram();
  window.EditNamePins->trigger();
  QTest::keyClick(window.StrGrView->InplaceEditor(), Qt::Key_Return);
  window.StrGr->SetCurrentCell(3, 1);  // leaves name editing
  ASSERT_FALSE(window.StrGr->NameEditing());
  TypeChar(window.StrGrView, QStringLiteral("k"));
  EXPECT_TRUE(ConsoleShown());
}

// The window is built with no beep installed, so that a handler found afterwards is its own.
struct NoBeepHandler {
  NoBeepHandler() { SetBeepHandler(nullptr); }
};
struct RefusedEditTest : NoBeepHandler, WindowFixture {
  void TearDown() override { SetBeepHandler(nullptr); }
};

// Refused edits beep through the platform's beep, which the window installs: the console, which
// also gets their reason, is hidden by default.
TEST_F(RefusedEditTest, BeepsThroughTheBeepTheWindowInstalled) {
  const std::function<void()> installed = SetBeepHandler(nullptr);
  ASSERT_TRUE(installed) << "the window installs a beep";
  int beeps = 0;
  SetBeepHandler([&beeps, installed] {
    ++beeps;
    installed();
  });
  NewProgram();
  window.StrGr->SetCurrentCell(3, 1);
  TypeChar(window.StrGrView, QStringLiteral("-"));  // the only step cannot go
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(window.StrGr->ColCount(), 4);
  TypeChar(window.StrGrView, QStringLiteral("1"));  // an edit that is allowed is silent
  EXPECT_EQ(beeps, 1);
}

}  // namespace
}  // namespace vantorel::test
