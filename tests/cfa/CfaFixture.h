// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/CFAFileUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/Dialogs.h"

namespace vantorel::test {

// A grid, scripted dialogs and the file object bound to them; collects every text shown.
struct CfaFixture {
  TExtStrGr grid;
  TScriptedDialogs dialogs;
  TCFAFile file{dialogs};
  std::vector<std::string> gridMessages;

  CfaFixture() {
    file.Grid = &grid;
    grid.OnMessage = [this](const std::string &text) { gridMessages.push_back(text); };
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto &call : dialogs.Calls()) {
      if (call.kind == TScriptedDialogs::Kind::ShowMessage) texts.push_back(call.text);
    }
    return texts;
  }

  // 'C' for a configuration, 'S' for a step, for every program column.
  std::string Shape() {
    std::string shape;
    for (int col = 2; col < grid.ColCount(); ++col) {
      shape += grid.GetLine(col)->Kind == KindConfig ? 'C' : 'S';
    }
    return shape;
  }
};

inline std::string ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace vantorel::test
