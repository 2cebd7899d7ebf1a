#include "sim/PackageTable.h"

#include "files/ParseUnit.h"

namespace vantorel::sim {

std::optional<std::vector<TPackage>> LoadDevicePackages(const std::string &path,
                                                        const std::string &deviceName,
                                                        std::string &error) {
  TParser parser;
  std::string readError;
  if (!parser.LoadTextFile(path, &readError)) {
    error = "cannot read " + path + (readError.empty() ? "" : ": " + readError);
    return std::nullopt;
  }
  // One route list for the whole file, as the system keeps it.
  massivinteger route;
  constexpr int kMaxTags = 99;
  for (int n = 1; n <= kMaxTags; ++n) {
    TParserTeg *device = parser.FindTag("device" + std::to_string(n));
    if (device == nullptr) break;
    std::string name;
    device->GetStr("name", name);
    TParser *content = device->Child();
    std::vector<TPackage> packages;
    for (int m = 1; m <= kMaxTags; ++m) {
      TParserTeg *korpus = content->FindTag("korpus" + std::to_string(m));
      if (korpus == nullptr) break;
      TPackage package;
      korpus->GetStr("name", package.name);
      package.pinCount = korpus->GetInt("pincount");
      korpus->GetIntList("route", route);
      if (package.pinCount == 0) package.pinCount = static_cast<int>(route.size());
      if (package.name.empty() || package.pinCount <= 0 || route.empty()) continue;
      package.route = route;
      packages.push_back(std::move(package));
    }
    // The system gives a device's packages to the first tester of that name; the same here.
    if (name == deviceName) return packages;
  }
  error = path + " has no entry for the tester \"" + deviceName + "\"";
  return std::nullopt;
}

}  // namespace vantorel::sim
