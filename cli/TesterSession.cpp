#include "cli/TesterSession.h"

#include <charconv>

#include "platform/System.h"

namespace vantorel::cli {
namespace {

std::string WithSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

std::optional<TTesterOptions> ParseTesterOptions(const std::vector<std::string> &args,
                                                 bool runOptions, std::string &error) {
  TTesterOptions options;
  options.HomeDir = ProgramHomeDir();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--home") {
      if (!hasValue) {
        error = "--home needs a directory";
        return std::nullopt;
      }
      options.HomeDir = WithSeparator(args[++i]);
    } else if (runOptions && arg == "--interval") {
      const std::string value = hasValue ? args[++i] : std::string();
      const auto [end, ec] =
          std::from_chars(value.data(), value.data() + value.size(), options.IntervalMs);
      if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
          options.IntervalMs < 0) {
        error = "--interval needs a number of milliseconds";
        return std::nullopt;
      }
    } else if (runOptions && arg == "--save") {
      options.Save = true;
    } else if (runOptions && arg == "--report") {
      if (!hasValue) {
        error = "--report needs a file";
        return std::nullopt;
      }
      options.Report = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + arg;
      return std::nullopt;
    } else {
      options.Files.push_back(arg);
    }
  }
  return options;
}

void TStreamConsole::TPrintingMemo::AddLine(const std::string &text) {
  TPlainMemo::AddLine(text);
  Out_ << text << std::endl;
}

TStreamConsole::TStreamConsole(std::ostream &out) : Memo_(out) {
  Consol_.AttachMemo(&Memo_);
  Consol_.SetEnabled(true);
}

std::unique_ptr<TDevice> MakeDevice(TStreamConsole &console, const std::string &homeDir) {
  auto device = std::make_unique<TDevice>();
  device->SetLogger(console.Writer());
  device->SetHomeDir(homeDir);
  return device;
}

}  // namespace vantorel::cli
