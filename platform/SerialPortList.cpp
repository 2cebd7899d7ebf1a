// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SerialPortList.h"

#include <cstdlib>
#include <string_view>

#include "platform/PortDirectory.h"

namespace vantorel {

bool SystemPortsEnabled() {
  const char *value = std::getenv("VANTOREL_SYSTEM_PORTS");
  return value == nullptr || std::string_view(value) != "0";
}

std::vector<TSerialPortEntry> ListSerialPorts() {
  std::vector<std::string> devices;
  if (SystemPortsEnabled()) devices = ListSystemSerialDevices();
  for (auto &port : ListVirtualPorts(PortDirectoryPath()))
    devices.push_back(std::move(port.LinkPath));

  std::vector<TSerialPortEntry> ports;
  for (std::size_t i = 0; i < devices.size() && i < kMaxSerialPorts; ++i) {
    const int number = static_cast<int>(i) + 1;
    ports.push_back({number, "COM" + std::to_string(number), std::move(devices[i])});
  }
  return ports;
}

}  // namespace vantorel
