// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/OrbelUnitConsol.h"

namespace vantorel {

void TConsol::AttachMemo(TMemo *memo) {
  memo_ = memo;
  if (!memo_) return;
  linesBefore_ = memo_->LineCount();
  memo_->SetReadOnly(true);
  memo_->SetTabStop(false);
}

void TConsol::SetEnabled(bool on) {
  if (!memo_) return;
  enabled_ = on;
}

void TConsol::SetVisible(bool visible) {
  if (memo_) memo_->SetVisible(visible);
  if (Box) Box(visible);
}

void TConsol::Clear() {
  if (memo_) memo_->Clear();
}

void TConsol::WriteLine(const std::string &text) {
  Print(text, FinishLine);
}

void TConsol::Print(const std::string &text, int mode) {
  if (!memo_ || !enabled_) return;
  linesBefore_ = memo_->LineCount();
  switch (mode) {
    case NewEntry:
      if (lineFinished_) memo_->AddLine("");
      AddNumberedLine(text);
      lineFinished_ = false;
      break;
    case Continue:
      if (lineFinished_) {
        AddNumberedLine(text);
        lineFinished_ = false;
      } else {
        memo_->AppendToLastLine(text);
      }
      break;
    case FinishLine:
      if (lineFinished_) {
        AddNumberedLine(text);
      } else {
        memo_->AppendToLastLine(text);
        lineFinished_ = true;
      }
      break;
    default:
      return;
  }
  Trim();
}

void TConsol::AddNumberedLine(const std::string &text) {
  memo_->AddLine("(" + std::to_string(lineNumber_) + ") " + text);
  ++lineNumber_;
}

void TConsol::Trim() {
  const int count = memo_->LineCount();
  if (count <= MaxLines) return;
  // Hidden while deleting, so that a shown memo repaints once rather than per line.
  const bool wasVisible = memo_->Visible();
  memo_->SetVisible(false);
  memo_->DeleteFirstLines((count - linesBefore_) + MaxLines / 10);
  memo_->SetVisible(wasVisible);
}

}  // namespace vantorel
