// SPDX-License-Identifier: GPL-3.0-or-later
#include "chip/PackageTable.h"

#include "device/DeviceZelkovarUnitWire.h"
#include "files/ParseUnit.h"

namespace vantorel::chip {

std::optional<std::vector<TPackage>> LoadDevicePackages(const std::string &path,
                                                        const std::string &deviceName,
                                                        std::string &error,
                                                        const TTableNote &note) {
  TParser parser;
  std::string readError;
  if (!parser.LoadTextFile(path, &readError)) {
    error = "cannot read " + path + (readError.empty() ? "" : ": " + readError);
    return std::nullopt;
  }
  // One route list for the whole file, as the system keeps it.
  massivinteger route;
  std::vector<TPackage> packages;
  bool named = false;
  constexpr int kMaxTags = 99;
  for (int n = 1; n <= kMaxTags; ++n) {
    TParserTeg *device = parser.FindTag("device" + std::to_string(n));
    if (device == nullptr) break;
    std::string name;
    device->GetStr("name", name);
    // Tags of testers that are not attached are skipped unread (so their routes do not carry
    // over); every tag of this tester's name adds to its packages.
    if (name != deviceName) continue;
    named = true;
    TParser *content = device->Child();
    for (int m = 1; m <= kMaxTags; ++m) {
      TParserTeg *korpus = content->FindTag("korpus" + std::to_string(m));
      if (korpus == nullptr) break;
      TPackage package;
      korpus->GetStr("name", package.name);
      package.pinCount = korpus->GetInt("pincount");
      korpus->GetIntList("route", route);
      if (package.pinCount == 0) package.pinCount = static_cast<int>(route.size());
      if (package.name.empty() || package.pinCount <= 0 || route.empty()) continue;
      if (package.pinCount > wire::kMaxPackagePins) {
        if (note) {
          note(path + ": package " + package.name + " (korpus" + std::to_string(m) + " of device" +
               std::to_string(n) + ") refused, " + std::to_string(package.pinCount) +
               " pins: at most " + std::to_string(wire::kMaxPackagePins) +
               " pins can be read back");
        }
        continue;
      }
      package.route = route;
      packages.push_back(std::move(package));
    }
  }
  if (named) return packages;
  error = path + " has no entry for the tester \"" + deviceName + "\"";
  return std::nullopt;
}

}  // namespace vantorel::chip
