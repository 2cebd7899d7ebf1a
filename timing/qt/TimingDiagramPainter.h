// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Draws a timeline as a timing diagram with QPainter, onto any paint device: one row per pin
// with its number and name, the steps left to right with their numbers along the top, a legend
// at the foot. Driven levels and expected levels are waveforms of their own colours; a pin that
// is neither driven nor expected to read anything is a grey band between the two levels, never
// a low line. Results tint their cells: green where they matched, red where they did not, and
// there a red line shows the level that was read. A dashed orange line marks a new pin
// configuration.

#include <QFont>
#include <QRectF>
#include <QSize>
#include <string>

#include "timing/TimingDiagram.h"

class QPainter;

namespace vantorel {

class TTimingDiagramPainter {
 public:
  // timeline must outlive the painter. title: the line above the diagram (UTF-8).
  TTimingDiagramPainter(const TTimeline &timeline, std::string title);

  // The size the whole diagram takes, in pixels.
  QSize Size() const { return size_; }
  // Draws the diagram with its top left corner at the painter's origin.
  void Paint(QPainter &painter) const;

  // Where things are drawn, for the callers' and tests' use: the cell of pin row (from 0) in
  // step index (from 0), and the heights of the two levels inside a cell.
  QRectF CellRect(int pinIndex, int stepIndex) const;
  static double HighY(const QRectF &cell);
  static double LowY(const QRectF &cell);

 private:
  void PaintHeader(QPainter &painter) const;
  void PaintNames(QPainter &painter) const;
  void PaintCells(QPainter &painter) const;
  void PaintLegend(QPainter &painter) const;

  const TTimeline &timeline_;
  std::string title_;
  QFont font_;
  int nameWidth_ = 0;   // the names column
  int labelEvery_ = 1;  // a step number is written on every labelEvery_-th step
  int legendTop_ = 0;
  QSize size_;
};

// The title of a diagram: the file's name, then the package and the description.
std::string DiagramTitle(const std::string &fileName, const TTimeline &timeline);

}  // namespace vantorel
