// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/COMPortUnit.h"
#include "tests/support/SerialTestSupport.h"

namespace vantorel {
namespace {

using test::AllByteValues;
using test::TPortDir;
using test::TPty;
using Lines = std::vector<std::string>;

// A TCOMPort whose messages are collected.
struct TLoggedPort {
  TLoggedPort() {
    Port.OnMessage = [this](const std::string &line) { Messages.push_back(line); };
  }
  Lines Take() { return std::exchange(Messages, {}); }

  Lines Messages;
  TCOMPort Port;
};

// Reads until count bytes came or two seconds passed: a pty hands bytes over asynchronously.
std::string ReadFromPort(TCOMPort &port, const std::string &name, std::size_t count) {
  std::string all;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::string part;
    port.ReadText(name, part, static_cast<int>(count - all.size()));
    if (port.Error()) break;
    all += part;
  }
  return all;
}

std::string Opened(const std::string &name, int handle) {
  return "Процедура COMPort.Open, порт " + name + " открыт. Дескриптор: " + std::to_string(handle);
}

std::string Closed(const std::string &name, int handle) {
  return "CloseCOMPort: Порт " + name + " c дескриптором " + std::to_string(handle) + " закрыт";
}

// --- names --------------------------------------------------------------------------------

TEST(COMPortNameTest, WellFormedNamesGiveTheirNumber) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"COM1", 1}, {"com3", 3}, {"CoM20", 20}, {"COM07", 7}};
  for (const auto &[name, expected] : cases) {
    TLoggedPort logged;
    int number = 0;
    EXPECT_TRUE(logged.Port.CheckPortName(name, number)) << name;
    EXPECT_EQ(number, expected) << name;
    EXPECT_TRUE(logged.Messages.empty()) << name;
  }
}

// Every operation with a malformed name: the name message first, then the operation's own
// not-open message, except Open, which stops after the name message.
struct TBadNameCase {
  std::string Operation;
  std::function<void(TCOMPort &, const std::string &)> Run;
  std::string SecondMessage;  // prefix followed by the name; empty for none
};

class COMPortBadNameTest : public testing::TestWithParam<std::string> {};

TEST_P(COMPortBadNameTest, EveryOperationRefusesIt) {
  const std::string name = GetParam();
  const std::vector<TBadNameCase> operations = {
      {"CheckPortName",
       [](TCOMPort &port, const std::string &n) {
         int number = 99;
         EXPECT_FALSE(port.CheckPortName(n, number));
         EXPECT_EQ(number, 99);
       },
       ""},
      {"IsOpen", [](TCOMPort &port, const std::string &n) { EXPECT_FALSE(port.IsOpen(n)); }, ""},
      {"Open", [](TCOMPort &port, const std::string &n) { EXPECT_FALSE(port.Open(n)); }, ""},
      {"Configure", [](TCOMPort &port, const std::string &n) { EXPECT_FALSE(port.Configure(n)); },
       "Попытка конфигурировать не открытый порт "},
      {"CloseCOMPort", [](TCOMPort &port, const std::string &n) { port.CloseCOMPort(n); },
       "Попытка закрыть уже закрытый порт "},
      {"SendByte", [](TCOMPort &port, const std::string &n) { EXPECT_FALSE(port.SendByte(n, 5)); },
       "Попытка записи в закрытый порт "},
      {"SendText",
       [](TCOMPort &port, const std::string &n) { EXPECT_FALSE(port.SendText(n, "ab")); },
       "Попытка записи в закрытый порт "},
      {"ReadText",
       [](TCOMPort &port, const std::string &n) {
         std::string text = "left over";
         EXPECT_EQ(port.ReadText(n, text, 10), 0);
         EXPECT_EQ(text, "");
       },
       "Попытка чтения закрытого порта "},
      {"DiscardInput",
       [](TCOMPort &port, const std::string &n) { EXPECT_FALSE(port.DiscardInput(n)); },
       "Попытка очистки закрытого порта "},
  };
  for (const auto &operation : operations) {
    SCOPED_TRACE(operation.Operation);
    TLoggedPort logged;
    operation.Run(logged.Port, name);
    Lines expected = {"Неправильное имя у " + name + " порта"};
    if (!operation.SecondMessage.empty()) expected.push_back(operation.SecondMessage + name);
    EXPECT_EQ(logged.Messages, expected);
    EXPECT_TRUE(logged.Port.Error());
    EXPECT_EQ(logged.Port.PortNumber(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, COMPortBadNameTest,
                         testing::Values("", "COM", "COMx", "LPT1", "COM0", "COM21", "COM-1",
                                         "COM+1", "COM 1", "COM1 ", "COM1x", "CO",
                                         "COM99999999999999999999"));

// A bad name after a good one leaves the number of the good one and never reaches past the
// table: the latest handle looked up stays the good port's.
TEST(COMPortNameTest, BadNameKeepsThePreviousPortNumber) {
  TLoggedPort logged;
  EXPECT_FALSE(logged.Port.IsOpen("com5"));
  EXPECT_EQ(logged.Port.PortNumber(), 5);
  EXPECT_FALSE(logged.Port.IsOpen("COM21"));
  EXPECT_EQ(logged.Port.PortNumber(), 5);
  EXPECT_EQ(logged.Port.Handle(0), 0);
  EXPECT_EQ(logged.Port.Handle(21), 0);
}

// --- a valid name with no open port ----------------------------------------------------------

TEST(COMPortClosedTest, OperationsOnAClosedPortReportIt) {
  TPortDir dir;  // empty: there is no COM1 either
  TLoggedPort logged;
  auto &port = logged.Port;

  EXPECT_FALSE(port.Open("COM1"));
  EXPECT_TRUE(port.Error());
  EXPECT_EQ(logged.Take(), Lines{}) << "a failed open is the caller's to report";

  EXPECT_FALSE(port.Configure("COM1"));
  EXPECT_FALSE(port.SendByte("COM1", 1));
  EXPECT_FALSE(port.SendText("COM1", ""));
  std::string text;
  EXPECT_EQ(port.ReadText("COM1", text, 10), 0);
  EXPECT_FALSE(port.DiscardInput("COM1"));
  port.CloseCOMPort("COM1");
  EXPECT_TRUE(port.Error());
  EXPECT_EQ(
      logged.Take(),
      (Lines{"Попытка конфигурировать не открытый порт COM1", "Попытка записи в закрытый порт COM1",
             "Попытка записи в закрытый порт COM1", "Попытка чтения закрытого порта COM1",
             "Попытка очистки закрытого порта COM1", "Попытка закрыть уже закрытый порт COM1"}));
}

TEST(COMPortListTest, NoPortsGiveAnEmptyList) {
  TPortDir dir;
  TCOMPort port;
  EXPECT_TRUE(port.GetPortList().empty());
}

// --- against a pseudo-terminal ----------------------------------------------------------------

class COMPortPtyTest : public testing::Test {
 protected:
  TPortDir Dir;
  TPty Pty;
  std::string Link = Dir.Link("vtester-1", Pty.SlavePath());
  TLoggedPort Logged;
  TCOMPort &Port = Logged.Port;

  void OpenAndConfigure(const std::string &name) {
    ASSERT_TRUE(Port.Open(name));
    ASSERT_TRUE(Port.Configure(name));
    Logged.Take();
  }
};

TEST_F(COMPortPtyTest, ListShowsTheVirtualPortByItsLink) {
  EXPECT_EQ(Port.GetPortList(), Lines{"COM1=" + Link});
}

TEST_F(COMPortPtyTest, OpenConfigureCloseReportWordForWord) {
  ASSERT_TRUE(Port.Open("com1"));
  EXPECT_FALSE(Port.Error());
  const int handle = Port.Handle(1);
  EXPECT_GT(handle, 2);
  EXPECT_TRUE(Port.IsOpen("COM1")) << "com1 and COM1 are the same port";
  EXPECT_EQ(Port.CurrentHandle(), handle);

  EXPECT_TRUE(Port.Configure("com1"));
  EXPECT_FALSE(Port.Error());

  Port.CloseCOMPort("com1");
  EXPECT_FALSE(Port.Error());
  EXPECT_EQ(Port.Handle(1), 0);
  EXPECT_EQ(Port.CurrentHandle(), handle) << "kept after the close";

  Port.CloseCOMPort("com1");
  EXPECT_TRUE(Port.Error());
  EXPECT_EQ(Logged.Take(), (Lines{Opened("com1", handle), Closed("com1", handle),
                                  "Попытка закрыть уже закрытый порт com1"}));

  // A closed port opens again (the exclusivity was released with it).
  EXPECT_TRUE(Port.Open("COM1"));
}

TEST_F(COMPortPtyTest, OpenTwiceKeepsTheFirstHandle) {
  ASSERT_TRUE(Port.Open("COM1"));
  const int handle = Port.Handle(1);
  Logged.Take();
  EXPECT_TRUE(Port.Open("COM1"));
  EXPECT_TRUE(Port.Error());
  EXPECT_EQ(Port.Handle(1), handle);
  EXPECT_EQ(Logged.Take(), Lines{"Попытка открыть уже открытый порт COM1"});
}

TEST_F(COMPortPtyTest, ConfigureSetsTheTesterLineAndKeepsTheRest) {
  ASSERT_TRUE(Port.Open("COM1"));
  const int handle = Port.Handle(1);
  // Another program left the line at 1200 baud, two stop bits, hardware flow control and its
  // own stop character.
  termios before{};
  ASSERT_EQ(tcgetattr(handle, &before), 0);
  cfsetispeed(&before, B1200);
  cfsetospeed(&before, B1200);
  before.c_cflag |= CSTOPB | CRTSCTS;
  before.c_cc[VSTOP] = 0x1A;
  ASSERT_EQ(tcsetattr(handle, TCSANOW, &before), 0);

  ASSERT_TRUE(Port.Configure("COM1"));
  termios after{};
  ASSERT_EQ(tcgetattr(handle, &after), 0);
  EXPECT_EQ(cfgetospeed(&after), B9600);
  EXPECT_EQ(cfgetispeed(&after), B9600);
  EXPECT_EQ(after.c_cflag & CSIZE, CS8);
  EXPECT_EQ(after.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_NE(after.c_cflag & CRTSCTS, 0u) << "flow control is the port's own";
  EXPECT_EQ(after.c_cc[VSTOP], 0x1A);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the line is binary";
  EXPECT_EQ(after.c_iflag & (IXON | ICRNL), 0u);
}

TEST_F(COMPortPtyTest, SendByteAndSendTextPassEveryByteUnchanged) {
  OpenAndConfigure("COM1");
  EXPECT_TRUE(Port.SendByte("COM1", 0x0A));
  EXPECT_FALSE(Port.Error());
  EXPECT_EQ(Pty.Read(1), "\x0A");

  const std::string bytes = AllByteValues();
  EXPECT_TRUE(Port.SendText("COM1", bytes));
  EXPECT_EQ(Pty.Read(bytes.size()), bytes);

  EXPECT_TRUE(Port.SendText("COM1", ""));
  EXPECT_FALSE(Port.Error());
  EXPECT_EQ(Logged.Take(), (Lines{"Команда SendByte: Переданно в порт 1 байт.",
                                  "Команда SendText: Переданно в порт 256 байт.",
                                  "Команда SendText: Переданно в порт 0 байт."}));
}

TEST_F(COMPortPtyTest, ReadTextReturnsEveryByteUnchanged) {
  OpenAndConfigure("COM1");
  const std::string bytes = AllByteValues();
  Pty.Write(bytes);
  EXPECT_EQ(ReadFromPort(Port, "COM1", bytes.size()), bytes);
  EXPECT_FALSE(Port.Error());
  for (const auto &line : Logged.Take()) {
    EXPECT_TRUE(line.starts_with("Команда ReadText: Прочитанно из порта ")) << line;
  }
}

TEST_F(COMPortPtyTest, ReadTextWithNothingWaitingReturnsAtOnce) {
  OpenAndConfigure("COM1");
  std::string text = "stale";
  EXPECT_EQ(Port.ReadText("COM1", text, 10), 0);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(Port.Error());
  EXPECT_EQ(Logged.Take(), Lines{"Команда ReadText: Прочитанно из порта 0 байт."});
}

TEST_F(COMPortPtyTest, ReadTextTakesAtMostItsMaximum) {
  OpenAndConfigure("COM1");
  Pty.Write("zelkovar");
  EXPECT_EQ(ReadFromPort(Port, "COM1", 3), "zel");

  // A maximum of 0 reads nothing and says nothing; the bytes wait for the next read.
  Logged.Take();
  std::string text = "stale";
  EXPECT_EQ(Port.ReadText("COM1", text, 0), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Logged.Take(), Lines{});
  EXPECT_EQ(ReadFromPort(Port, "COM1", 5), "kovar");
}

TEST_F(COMPortPtyTest, OpenDiscardsBytesLeftOver) {
  ASSERT_TRUE(Port.Open("COM1"));
  Pty.Write("old reply");
  EXPECT_EQ(ReadFromPort(Port, "COM1", 1), "o") << "the bytes did reach the port";
  Port.CloseCOMPort("COM1");
  Pty.Write("old reply");
  // Give the pty time to hand the bytes over before the port opens again.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Port.Open("COM1"));
  std::string text;
  EXPECT_EQ(Port.ReadText("COM1", text, 100), 0);
  EXPECT_EQ(text, "");
}

TEST_F(COMPortPtyTest, DiscardInputDropsWhatWaitsAndKeepsWhatComesAfter) {
  OpenAndConfigure("COM1");
  Pty.Write("late reply");
  EXPECT_EQ(ReadFromPort(Port, "COM1", 1), "l") << "the bytes did reach the port";
  EXPECT_TRUE(Port.DiscardInput("COM1"));
  EXPECT_FALSE(Port.Error());
  Pty.Write("own");
  EXPECT_EQ(ReadFromPort(Port, "COM1", 3), "own");
  // Silent when it worked: the scan's log shows only what went over the line.
  for (const auto &line : Logged.Take()) {
    EXPECT_TRUE(line.starts_with("Команда ReadText: ")) << line;
  }
}

TEST_F(COMPortPtyTest, VanishedPeerGivesFailuresNotAHang) {
  OpenAndConfigure("COM1");
  Pty.HangUp();

  std::string text = "stale";
  EXPECT_EQ(Port.ReadText("COM1", text, 10), 0);
  EXPECT_TRUE(Port.Error());
  EXPECT_EQ(text, "");
  EXPECT_FALSE(Port.SendByte("COM1", 5));
  EXPECT_TRUE(Port.Error());
  EXPECT_FALSE(Port.SendText("COM1", "abc"));
  EXPECT_TRUE(Port.Error());
  EXPECT_EQ(Logged.Take(), (Lines{"Команда ReadText: Ошибка чтения COM порта!!",
                                  "Команда SendByte: Переданно в порт 0 байт.",
                                  "Команда SendText: Переданно в порт 0 байт."}));
  const int handle = Port.Handle(1);
  Port.CloseCOMPort("COM1");
  EXPECT_FALSE(Port.Error());
  EXPECT_EQ(Logged.Take(), Lines{Closed("COM1", handle)});
}

TEST_F(COMPortPtyTest, RemovedLinkNoLongerOpens) {
  ASSERT_EQ(unlink(Link.c_str()), 0);
  EXPECT_FALSE(Port.Open("COM1"));
  EXPECT_TRUE(Port.Error());
  EXPECT_EQ(Logged.Take(), Lines{});
}

TEST_F(COMPortPtyTest, SecondObjectCannotOpenAnOpenPort) {
  ASSERT_TRUE(Port.Open("COM1"));
  TLoggedPort other;
  EXPECT_FALSE(other.Port.Open("COM1"));
  EXPECT_TRUE(other.Port.Error());
  Port.CloseCOMPort("COM1");
  EXPECT_TRUE(other.Port.Open("COM1"));
}

// What a pseudo-terminal made anew at the same number looks like: the same device number, made
// later. (A real one cannot be had on demand: any program may take the number first.)
void RemakeTerminal(const std::string &slavePath) {
  struct stat before {};
  ASSERT_EQ(stat(slavePath.c_str(), &before), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (struct stat now = before; now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                                 now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the change time did not move";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(chmod(slavePath.c_str(), before.st_mode & 07777), 0);
    ASSERT_EQ(stat(slavePath.c_str(), &now), 0);
  }
}

TEST_F(COMPortPtyTest, OpenDeviceOpensOnlyWhileTheNameReachesThatDevice) {
  ASSERT_TRUE(Port.Open("COM1"));
  const TPortDevice device = Port.OpenedDevice("COM1");
  EXPECT_EQ(device.Path, Link);
  EXPECT_NE(device.Terminal.Device, 0u);
  Port.CloseCOMPort("COM1");
  EXPECT_EQ(Port.OpenedDevice("COM1"), TPortDevice{}) << "closed";
  Logged.Take();

  EXPECT_EQ(Port.OpenDevice("COM1", device), TDeviceOpen::Opened);
  EXPECT_FALSE(Port.Error());
  const int handle = Port.Handle(1);
  EXPECT_EQ(Port.OpenDevice("COM1", device), TDeviceOpen::Opened);
  EXPECT_EQ(Logged.Take(),
            (Lines{Opened("COM1", handle), "Попытка открыть уже открытый порт COM1"}));
  Port.CloseCOMPort("COM1");
  Logged.Take();

  // Every way the name stops reaching the device opens nothing and says nothing.
  auto expectElsewhere = [&](const std::string &name, const std::string &situation) {
    EXPECT_EQ(Port.OpenDevice(name, device), TDeviceOpen::Elsewhere) << situation;
    EXPECT_TRUE(Port.Error()) << situation;
    EXPECT_EQ(Port.Handle(1) + Port.Handle(2), 0) << situation;
    EXPECT_EQ(Logged.Take(), Lines{}) << situation;
  };
  TPty newcomer;
  const std::string before = Dir.Link("vtester-0", newcomer.SlavePath());
  expectElsewhere("COM1", "a port sorting before it");
  EXPECT_EQ(Port.OpenDevice("COM2", device), TDeviceOpen::Opened) << "its new name reaches it";
  Port.CloseCOMPort("COM2");
  ASSERT_TRUE(Port.Open("COM1"));
  const int newcomerHandle = Port.Handle(1);
  Logged.Take();
  EXPECT_EQ(Port.OpenDevice("COM1", device), TDeviceOpen::Elsewhere) << "open on another device";
  EXPECT_EQ(Port.Handle(1), newcomerHandle);
  EXPECT_EQ(Logged.Take(), Lines{});
  Port.CloseCOMPort("COM1");
  ASSERT_EQ(unlink(before.c_str()), 0);
  Logged.Take();

  ASSERT_EQ(unlink(Link.c_str()), 0);
  expectElsewhere("COM1", "the link removed");
  Dir.Link("vtester-1", newcomer.SlavePath());
  expectElsewhere("COM1", "the link leading to another terminal");
  ASSERT_EQ(unlink(Link.c_str()), 0);
  Dir.Link("vtester-1", Pty.SlavePath());
  RemakeTerminal(Pty.SlavePath());
  expectElsewhere("COM1", "its terminal made anew");

  // The name reaching the device, and the device not opening, is a plain failure.
  ASSERT_TRUE(Port.Open("COM1"));
  const TPortDevice held = Port.OpenedDevice("COM1");
  TLoggedPort other;
  EXPECT_EQ(other.Port.OpenDevice("COM1", held), TDeviceOpen::Failed);
  EXPECT_TRUE(other.Port.Error());
}

TEST(COMPortDestructionTest, ClosesOpenPortsInNumberOrder) {
  TPortDir dir;
  std::vector<std::unique_ptr<TPty>> ptys;
  for (int i = 1; i <= 4; ++i) {
    ptys.push_back(std::make_unique<TPty>());
    dir.Link("vtester-" + std::to_string(i), ptys.back()->SlavePath());
  }
  Lines messages;
  int first = 0;
  int fourth = 0;
  {
    TCOMPort port;
    ASSERT_TRUE(port.Open("COM4"));
    ASSERT_TRUE(port.Open("COM1"));
    first = port.Handle(1);
    fourth = port.Handle(4);
    port.OnMessage = [&](const std::string &line) { messages.push_back(line); };
  }
  EXPECT_EQ(messages, (Lines{Closed("COM1", first), Closed("COM4", fourth)}));
}

}  // namespace
}  // namespace vantorel
