// SPDX-License-Identifier: GPL-3.0-or-later
// TCOMPort against the virtual tester program on a real pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/COMPortUnit.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SerialTestSupport.h"

namespace vantorel {
namespace {

using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

// Reads until count bytes came or timeout passed; the tester answers within milliseconds.
std::string ReadReply(TCOMPort &port, std::size_t count,
                      std::chrono::milliseconds timeout = 1000ms) {
  std::string reply;
  // The steady clock does not jump when the system time is set, so the limit holds.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (reply.size() < count && std::chrono::steady_clock::now() < deadline) {
    std::string part;
    // Asks for 10 whatever count is, so the reply can come out longer than count. Callers compare
    // the whole string or its size, which makes surplus bytes show up.
    port.ReadText("COM1", part, 10);
    // Returns what has come so far at once, so a dead line does not cost the full timeout.
    if (port.Error()) break;
    reply += part;
    if (part.empty()) std::this_thread::sleep_for(1ms);
  }
  return reply;
}

class TesterSimTest : public testing::Test {
 protected:
  void SetUp() override {
    // The simulator prints the link it made. Reading that line first keeps the test from opening
    // the port before the link exists.
    Link = Sim.FirstLine();
    ASSERT_EQ(Link, Dir.Path() + "/vtester-1") << "the virtual tester did not announce its port";
    Port.OnMessage = [this](const std::string &line) { Messages.push_back(line); };
  }

  // Empties the list as it returns it, so the next check sees just the messages that came in
  // between.
  Lines Take() { return std::exchange(Messages, {}); }

  // A 7400 in DIP14: pins 1 and 2 are the first gate's inputs, 3 its output, 7 GND and 14
  // VCC (tester bit 16). Drives VCC, GND and the inputs, then reads the pins back.
  std::string ReadPinsWithInputs(bool a, bool b) {
    // Bit 0 of the first byte is pin 1: 0x43 is 0100 0011, which selects pins 1, 2 and 7. In the
    // second byte 0x80 is bit 16, where VCC sits.
    const std::string directions = {static_cast<char>(0x43), static_cast<char>(0x80)};
    // With a and b set the first byte is 0x03. Pin 7 is driven too but its bit stays 0, which
    // makes it ground.
    const std::string levels = {static_cast<char>((a ? 1 : 0) | (b ? 2 : 0)),
                                static_cast<char>(0x80)};
    // Byte 4 goes before the directions, byte 3 before the levels, and byte 5 asks for the pins.
    // Directions come first, so the levels apply to pins already chosen as driven.
    EXPECT_TRUE(Port.SendByte("COM1", 4));
    EXPECT_TRUE(Port.SendText("COM1", directions));
    EXPECT_TRUE(Port.SendByte("COM1", 3));
    EXPECT_TRUE(Port.SendText("COM1", levels));
    EXPECT_TRUE(Port.SendByte("COM1", 5));
    return ReadReply(Port, 2);
  }

  // Declared before Sim, whose arguments use its path. Members are destroyed in reverse, so the
  // port goes first, then the simulator, then the directory.
  test::TPortDir Dir;
  test::TChildProcess Sim{
      {VANTOREL_TESTER_SIM, "--chip", "7400", "--port-dir", Dir.Path(), "--name", "vtester-1"}};
  std::string Link;
  // Declared before Port, so the list that the port's callback writes to outlives the port.
  Lines Messages;
  TCOMPort Port;
};

TEST_F(TesterSimTest, GreetingAndNameRequest) {
  EXPECT_EQ(Port.GetPortList(), Lines{"COM1=" + Link});
  ASSERT_TRUE(Port.Open("COM1"));
  ASSERT_TRUE(Port.Configure("COM1"));
  // Read while the port is open, because the closing message has to name the same handle.
  const int handle = Port.Handle(1);

  ASSERT_TRUE(Port.SendByte("COM1", 10));
  EXPECT_EQ(ReadReply(Port, 8), "zelkovar");
  ASSERT_TRUE(Port.SendByte("COM1", 1));
  EXPECT_EQ(ReadReply(Port, 7), "vtester");
  Port.CloseCOMPort("COM1");

  const auto lines = Take();
  // Opening, two sent bytes and closing give at least four messages. The second being that of
  // SendByte means that a successful Configure reports nothing.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(),
            "Процедура COMPort.Open, порт COM1 открыт. Дескриптор: " + std::to_string(handle));
  EXPECT_EQ(lines[1], "Команда SendByte: Переданно в порт 1 байт.");
  EXPECT_EQ(lines.back(),
            "CloseCOMPort: Порт COM1 c дескриптором " + std::to_string(handle) + " закрыт");
}

TEST_F(TesterSimTest, PinReadAnswersTheBitStringOfThePackage) {
  ASSERT_TRUE(Port.Open("COM1"));
  ASSERT_TRUE(Port.Configure("COM1"));
  const std::string high = ReadPinsWithInputs(true, true);
  ASSERT_EQ(high.size(), 2u);
  EXPECT_EQ(high[0] & 0x04, 0) << "a NAND of 1 and 1 is 0 on pin 3";
  // Changes input b alone on the open port, so the flipped output bit has to come from the gate.
  const std::string low = ReadPinsWithInputs(true, false);
  ASSERT_EQ(low.size(), 2u);
  EXPECT_NE(low[0] & 0x04, 0) << "a NAND of 1 and 0 is 1 on pin 3";
}

TEST_F(TesterSimTest, PortReopensForEveryLink) {
  ASSERT_TRUE(Port.Open("COM1"));
  ASSERT_TRUE(Port.Configure("COM1"));
  // The settings made by Configure have to last through this close, since the loop reopens the
  // port without them being sent again.
  Port.CloseCOMPort("COM1");
  // A link opens the port without configuring it again.
  for (int link = 0; link < 3; ++link) {
    ASSERT_TRUE(Port.Open("COM1")) << link;
    EXPECT_EQ(ReadPinsWithInputs(true, true).size(), 2u) << link;
    Port.CloseCOMPort("COM1");
    EXPECT_FALSE(Port.Error());
  }
}

TEST_F(TesterSimTest, KilledTesterGivesFailuresNotAHang) {
  ASSERT_TRUE(Port.Open("COM1"));
  ASSERT_TRUE(Port.Configure("COM1"));
  // Killed after opening, so the failures below happen on a handle that was good.
  Sim.Kill();
  // Discards the messages from opening, leaving just those of the two failed calls to compare.
  Take();

  std::string text;
  EXPECT_EQ(Port.ReadText("COM1", text, 10), 0);
  EXPECT_TRUE(Port.Error());
  EXPECT_FALSE(Port.SendByte("COM1", 5));
  EXPECT_TRUE(Port.Error());
  EXPECT_EQ(Take(), (Lines{"Команда ReadText: Ошибка чтения COM порта!!",
                           "Команда SendByte: Переданно в порт 0 байт."}));
  // Closing still works with the other end gone, and it clears the error flag.
  Port.CloseCOMPort("COM1");
  EXPECT_FALSE(Port.Error());

  // Its link is left dangling and no longer counts as a port.
  EXPECT_TRUE(Port.GetPortList().empty());
  EXPECT_FALSE(Port.Open("COM1"));
  EXPECT_TRUE(Port.Error());
}

}  // namespace
}  // namespace vantorel
