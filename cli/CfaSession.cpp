#include "cli/CfaSession.h"

#include "cli/Verbs.h"
#include "files/CFAFileUnit.h"
#include "platform/Dialogs.h"

namespace vantorel::cli {
namespace {

// Message boxes become lines; nothing here asks the user anything.
class TPrintingDialogs : public TDialogs {
 public:
  explicit TPrintingDialogs(std::ostream &out) : out_(out) {}
  TModalResult MessageDlg(const std::string &text, TMsgDlgType, const std::vector<TMsgDlgBtn> &,
                          TMsgDlgBtn) override {
    out_ << text << '\n';
    return TModalResult::Cancel;
  }
  void ShowMessage(const std::string &text) override { out_ << text << '\n'; }
  std::optional<std::string> OpenFileName(const TFileDialogRequest &) override { return {}; }
  std::optional<std::string> SaveFileName(const TFileDialogRequest &) override { return {}; }

 private:
  std::ostream &out_;
};

}  // namespace

int LoadProgramForCli(const std::string &path, TExtStrGr &grid, std::ostream &out,
                      std::ostream &err) {
  TPrintingDialogs dialogs(out);
  TCFAFile file(dialogs);
  file.Grid = &grid;
  grid.OnMessage = [&out](const std::string &text) { out << text << '\n'; };
  // A file that cannot be read is a usage error: its message goes to err, not among the
  // loader's messages.
  std::string error;
  auto text = ReadTextFileCrLf(path, error);
  if (!text) {
    err << path << ": " << error << '\n';
    return kExitUsage;
  }
  const bool loaded = file.LoadFromText(std::move(*text));
  grid.OnMessage = nullptr;
  return loaded ? kExitOk : kExitFailed;
}

std::string ProgramSummary(TExtStrGr &grid) {
  int steps = 0;
  int configurations = 0;
  bool results = false;
  for (const auto &line : grid.Lines) {
    if (line->Kind == KindConfig) {
      ++configurations;
      continue;
    }
    ++steps;
    for (const auto &cell : line->Pins) {
      if (cell && cell->Result != LevelX) results = true;
    }
  }
  return "package " + grid.PackageName + ", " + std::to_string(grid.PinCount()) + " pins, " +
         std::to_string(steps) + " steps, " + std::to_string(configurations) +
         " configurations, results: " + (results ? "yes" : "no");
}

}  // namespace vantorel::cli
