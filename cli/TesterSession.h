#pragma once

// What the tester verbs (scan, run) share: their options, a console that numbers its lines as
// the window's console does and prints each one as it comes, and a tester connection made the
// way the window makes it.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/OrbelUnitConsol.h"
#include "device/DeviceZelkovarUnit.h"
#include "platform/Memo.h"

namespace vantorel::cli {

struct TTesterOptions {
  std::vector<std::string> Files;  // arguments that are not options
  std::string HomeDir;             // where tipdevice.ini is read; ends in '/'
  int IntervalMs = 0;              // 0: not given
  bool Save = false;
  std::string Report;  // report file; empty: none
};

// Reads --home DIR (default: the program's directory) and, when allowed, --interval MS,
// --save and --report FILE. Nothing, with error set, for an unknown option, a missing value or a
// bad number.
std::optional<TTesterOptions> ParseTesterOptions(const std::vector<std::string> &args,
                                                 bool runOptions, std::string &error);

// The console of a tester verb: every line numbered "(N) " by the diagnostic console and
// written to out at once. Lines come through WriteLine only, so each is whole when added.
class TStreamConsole {
 public:
  explicit TStreamConsole(std::ostream &out);
  TStreamConsole(const TStreamConsole &) = delete;
  TStreamConsole &operator=(const TStreamConsole &) = delete;

  void WriteLine(const std::string &text) { Consol_.WriteLine(text); }
  TOnMessage Writer() {
    return [this](const std::string &text) { WriteLine(text); };
  }

 private:
  class TPrintingMemo : public TPlainMemo {
   public:
    explicit TPrintingMemo(std::ostream &out) : Out_(out) {}
    void AddLine(const std::string &text) override;

   private:
    std::ostream &Out_;
  };

  TPrintingMemo Memo_;
  TConsol Consol_;
};

// A tester connection logging to console and reading tipdevice.ini from homeDir, as the
// window's first switch to test mode makes it.
std::unique_ptr<TDevice> MakeDevice(TStreamConsole &console, const std::string &homeDir);

}  // namespace vantorel::cli
