// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The diagnostic console: numbered lines of text in a memo, at most MaxLines of them, shown and
// hidden together with the frame around the memo.

#include <functional>
#include <string>

#include "platform/Memo.h"

namespace vantorel {

class TConsol {
 public:
  // How Print places its text.
  enum TLineMode : int {
    NewEntry = 0,    // an empty line, then a numbered line left open
    Continue = 1,    // append to the open line, or open a numbered one
    FinishLine = 2,  // append to the open line and close it, or write a closed numbered line
  };

  static constexpr int MaxLines = 1000;

  // The frame shown and hidden with the memo; not owned, set directly by the owner.
  std::function<void(bool visible)> Box;

  TConsol() = default;
  TConsol(const TConsol &) = delete;
  TConsol &operator=(const TConsol &) = delete;

  // Writes go to memo from now on (not owned; may be null). The memo is made read-only and
  // taken out of the tab order.
  void AttachMemo(TMemo *memo);
  // Output on or off; ignored while no memo is attached (output then stays off).
  void SetEnabled(bool on);
  // Shows or hides the memo and the Box, each only when present.
  void SetVisible(bool visible);
  // Empties the memo; the numbering and the open-line state go on.
  void Clear();

  // Adds text in the given mode (a value other than the three modes adds nothing). Nothing
  // happens, and no number is used, while no memo is attached or output is off. When the memo
  // then holds more than MaxLines display lines, the lines this call added plus MaxLines / 10
  // are deleted from the top, with the memo hidden meanwhile.
  void Print(const std::string &text, int mode);
  // Print(text, FinishLine): one numbered line. The target of every OnMessage callback.
  void WriteLine(const std::string &text);

  TMemo *Memo() const { return memo_; }
  bool Enabled() const { return enabled_; }
  bool LineFinished() const { return lineFinished_; }
  int LinesBefore() const { return linesBefore_; }
  int LineNumber() const { return lineNumber_; }

 private:
  void AddNumberedLine(const std::string &text);
  void Trim();

  TMemo *memo_ = nullptr;
  bool enabled_ = false;
  bool lineFinished_ = true;
  int linesBefore_ = 0;
  int lineNumber_ = 1;
};

}  // namespace vantorel
