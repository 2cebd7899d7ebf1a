// SPDX-License-Identifier: GPL-3.0-or-later
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "device/COMPortUnit.h"
#include "platform/SerialPort.h"
#include "tests/support/SerialTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace vantorel {
namespace {

using test::TPortDir;
using test::TPty;

// Exit status of a shell command line, or -1 when it did not run.
int RunShell(const std::string &command) {
  const int status = std::system(command.c_str());
  // A shell ended by a signal has no exit status and also gives -1, which no caller can mistake
  // for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Another process, without root's bypass of TIOCEXCL, tries to open path.
std::string OpenFromAnotherProcess(const std::string &path) {
  // The path reaches the inner shell as $0, so that shell does not parse it again. The outer shell
  // still splits the line at blanks, so the path must not contain any. A failed redirection on
  // exec ends the shell with a non-zero status, and that status is the answer.
  const std::string open = "sh -c 'exec 3<>\"$0\"' " + path + " 2>/dev/null";
  // Linux lets a process with CAP_SYS_ADMIN open a terminal despite TIOCEXCL. Taking the
  // capability out of the bounding set keeps the started shell from having it, even as root.
  return geteuid() == 0 ? "setpriv --bounding-set -sys_admin -- " + open : open;
}

TEST(SerialPortTest, OpenIsExclusiveAgainstOtherProcesses) {
  // Tries setpriv on a harmless command first. If setpriv itself failed, the non-zero status
  // expected below would say nothing about the port.
  if (geteuid() == 0 && RunShell("setpriv --bounding-set -sys_admin -- true 2>/dev/null") != 0) {
    GTEST_SKIP() << "root passes TIOCEXCL and setpriv cannot drop CAP_SYS_ADMIN here";
  }
  TPty pty;
  TSerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath()).Ok());
  // The same command has to succeed after Close, which shows that this failure comes from the open
  // port and not from the command.
  EXPECT_NE(RunShell(OpenFromAnotherProcess(pty.SlavePath())), 0);
  port.Close();
  EXPECT_EQ(RunShell(OpenFromAnotherProcess(pty.SlavePath())), 0)
      << "exclusivity ends with the close";
}

TEST(SerialPortTest, SecondOpenerInTheSameProcessIsBusyEvenForRoot) {
  TPty pty;
  TSerialPort first;
  TSerialPort second;
  ASSERT_TRUE(first.Open(pty.SlavePath()).Ok());
  // TIOCEXCL does not stop a root process, so the Busy expected here needs a check in Open that
  // does not depend on it.
  const auto status = second.Open(pty.SlavePath());
  EXPECT_EQ(status.Fault, TSerialFault::Busy) << status.Text;
  EXPECT_FALSE(second.IsOpen());
}

TEST(SerialPortTest, OpenRefusesWhatIsNotATerminal) {
  const std::string dir = test::MakeTempDir("notterminal");
  const std::string file = dir + "file";
  std::ofstream(file) << "x";
  // Opening a FIFO for one direction blocks until a peer appears, and this one has none, so an
  // Open that waited would hang the test.
  const std::string fifo = dir + "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // /dev/null can be opened and is a character device, yet it has to be refused like a regular
  // file. A missing path gets its own fault, so a caller can tell an absent device from a wrong
  // one.
  const std::vector<std::pair<std::string, TSerialFault>> cases = {
      {file, TSerialFault::NotATerminal},
      {fifo, TSerialFault::NotATerminal},
      {"/dev/null", TSerialFault::NotATerminal},
      {dir + "missing", TSerialFault::NotFound},
  };
  for (const auto &[path, fault] : cases) {
    TSerialPort port;
    const auto status = port.Open(path);
    EXPECT_EQ(status.Fault, fault) << path << ": " << status.Text;
    // Whatever the fault, the message has to name the path, since it may be all the user sees.
    EXPECT_NE(status.Text.find(path), std::string::npos) << status.Text;
    EXPECT_FALSE(port.IsOpen());
  }
}

TEST(SerialPortTest, ClosedPortRefusesEveryCall) {
  TSerialPort port;
  // The stale text and the 7 below make the checks meaningful: a refused Read has to empty its
  // buffer and a refused Write has to zero its count, not leave them as they were.
  std::string bytes = "stale";
  std::size_t written = 7;
  TLineSettings line;
  EXPECT_EQ(port.Read(10, bytes).Fault, TSerialFault::NotOpen);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(port.Write("ab", written).Fault, TSerialFault::NotOpen);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(port.ReadLineSettings(line).Fault, TSerialFault::NotOpen);
  EXPECT_EQ(port.WriteLineSettings(kTesterLine).Fault, TSerialFault::NotOpen);
  EXPECT_EQ(port.SetTimeouts({}).Fault, TSerialFault::NotOpen);
  EXPECT_EQ(port.SetQueueSizes(512, 512).Fault, TSerialFault::NotOpen);
}

TEST(SerialPortTest, LineSettingsTheDeviceCannotTakeAreRefused) {
  TPty pty;
  TSerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath()).Ok());
  // 12345 is no standard termios rate, termios character sizes run from 5 to 8 bits, and its
  // stop-bit flag can express just one or two. Each of the first five rows breaks one of these
  // limits and keeps the other values valid.
  const std::vector<TLineSettings> cases = {
      {12345, 8, TParity::None, 1},
      {9600, 9, TParity::None, 1},
      {9600, 4, TParity::None, 1},
      {9600, 8, TParity::None, 3},
      {9600, 8, TParity::None, 0},
      // A pseudo-terminal keeps 8 bits without parity whatever it is asked: the device did not
      // take the request, though tcsetattr said it did.
      {9600, 7, TParity::Odd, 1},
  };
  for (const auto &line : cases) {
    EXPECT_EQ(port.WriteLineSettings(line).Fault, TSerialFault::BadArgument) << line.BaudRate;
  }
  // Written after all the refusals, so it also shows that a refused request leaves the port
  // usable.
  const TLineSettings other{19200, 8, TParity::None, 2};
  ASSERT_TRUE(port.WriteLineSettings(other).Ok());
  TLineSettings read;
  ASSERT_TRUE(port.ReadLineSettings(read).Ok());
  EXPECT_EQ(read, other);
}

// Nobody reads the other end, so the bytes never leave: the write must give up at its time-out.
TEST(SerialPortTest, WriteGivesUpAtItsTimeout) {
  TPty pty;
  TSerialPort port;
  ASSERT_TRUE(port.Open(pty.SlavePath()).Ok());
  ASSERT_TRUE(port.SetTimeouts({0, 100}).Ok());
  // 1 << 20 is 1,048,576 bytes, far more than a pseudo-terminal buffers. Some bytes may be
  // accepted before the buffer fills, so the test asks for fewer than all and not for zero.
  const std::string bytes(1 << 20, 'x');
  std::size_t written = 0;
  const auto status = port.Write(bytes, written);
  EXPECT_EQ(status.Fault, TSerialFault::TimedOut) << status.Text;
  EXPECT_LT(written, bytes.size());
}

// The child drops the right to open the pseudo-terminal, then opens it through TCOMPort.
// Exit codes: 0 passed, 10 + n a check failed.
int OpenWithoutPermission(const std::string &slave) {
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  // Clearing the supplementary groups removes access that one of them might still grant.
  if (geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return 10;
  } else if (chmod(slave.c_str(), 0) != 0) {
    // A plain user cannot switch to another id, but clearing all mode bits denies access to the
    // owner as well.
    return 11;
  }
  // Made after the change of user, so the directory belongs to the user who then lists it; a
  // directory owned by someone else would be refused and the port not found.
  char dir[] = "/tmp/vantorel-denied-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 12;
  const std::string link = std::string(dir) + "/vtester-1";
  if (symlink(slave.c_str(), link.c_str()) != 0) return 13;
  // Changes the child's environment alone; the test process keeps its own.
  setenv("VANTOREL_PORT_DIR", dir, 1);
  std::vector<std::string> messages;
  // Holds the first failure. Each later check runs just while this is 0, so messages[0] is read
  // after the size is known to be 1.
  int result = 0;
  {
    TCOMPort port;
    port.OnMessage = [&](const std::string &line) { messages.push_back(line); };
    if (port.Open("COM1")) result = 14;
    if (result == 0 && messages.size() != 1) result = 15;
    const std::string start = "Процедура COMPort.Open, порт COM1: ";
    if (result == 0 && !messages[0].starts_with(start)) result = 16;
    if (result == 0 && messages[0].find("dialout") == std::string::npos) result = 17;
  }
  unlink(link.c_str());
  rmdir(dir);
  return result;
}

TEST(SerialPortTest, PortTheUserMayNotOpenIsReportedAsSuch) {
  TPty pty;
  // Giving up root cannot be undone, so it happens in a child and the later tests keep their
  // rights.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit skips destructors and exit handlers, so the child neither cleans up the parent's objects
  // nor runs the rest of the test program. A failed EXPECT in the child would not reach the
  // parent, which is why the result travels as an exit code.
  if (child == 0) _exit(OpenWithoutPermission(pty.SlavePath()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see OpenWithoutPermission for the failed check";
}

}  // namespace
}  // namespace vantorel
