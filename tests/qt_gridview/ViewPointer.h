// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pointer helpers shared by the view tests: where a cell is on screen, and raw mouse events
// (QTest's mouse functions cannot hold a button down across moves).

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <optional>

#include "platform/qt/GridView.h"

namespace vantorel::test {

inline QPoint CenterOf(const TGridView &view, int col, int row) {
  const std::optional<TRect> rect = view.CellRect(col, row);
  EXPECT_TRUE(rect.has_value()) << "cell " << col << "," << row << " not shown";
  if (!rect) return {};
  return {(rect->Left + rect->Right) / 2, (rect->Top + rect->Bottom) / 2};
}

inline void SendMouse(TGridView &view, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos), Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &event);
}

}  // namespace vantorel::test
