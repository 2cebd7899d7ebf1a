// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The system's list of serial ports, named COM1 ... COM20.
//
// Order (stable for a given set of devices):
//   1. the machine's own serial devices, unless VANTOREL_SYSTEM_PORTS=0: every tty that a
//      hardware driver backs with a device (USB and Bluetooth adapters whatever their drivers
//      call them, on-chip UARTs), of the on-board ttyS* ports only those that are real UARTs,
//      never the kernel's console port, all sorted by device name with digit runs compared as
//      numbers (rfcomm0, ttyACM0, ttyS0, ttyS1, ttyUSB0, ttyUSB2, ttyUSB10, ttyXRUSB0);
//   2. the virtual testers' ports from the port directory, by link name (PortDirectory.h).
// The n-th port of that order is COMn; ports past the twentieth get no name and are left out.

#include <string>
#include <vector>

namespace vantorel {

inline constexpr int kMaxSerialPorts = 20;

struct TSerialPortEntry {
  int Number = 0;      // 1 ... kMaxSerialPorts
  std::string Name;    // "COM" + Number
  std::string Device;  // what Open opens: /dev/ttyUSB0, or the virtual tester's link
};

// Where the machine's own devices are looked for; tests point these at a fake tree.
struct TSystemTtyRoots {
  std::string SysClassTty = "/sys/class/tty";
  std::string Dev = "/dev";
};

// The machine's own serial devices as device paths (Dev + "/" + name), in the order above.
std::vector<std::string> ListSystemSerialDevices(const TSystemTtyRoots &roots = {});

// False when the environment says VANTOREL_SYSTEM_PORTS=0.
bool SystemPortsEnabled();

// The whole list, as described at the top.
std::vector<TSerialPortEntry> ListSerialPorts();

}  // namespace vantorel
