// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DrawGrid.h"

#include <algorithm>

namespace vantorel {

TDrawGrid::TDrawGrid() : colWidths_(colCount_, defaultColWidth_) {}

void TDrawGrid::GeometryChanged() {
  if (listener_) listener_->GridGeometryChanged();
}

void TDrawGrid::ClampCurrentCell() {
  const int col = std::clamp(col_, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
  const int row = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
  if (col == col_ && row == row_) return;
  // The editor belongs to the old cell; it follows only through a real move.
  HideEditor();
  col_ = col;
  row_ = row;
  if (listener_) listener_->CurrentCellChanged();
}

void TDrawGrid::SetColCount(int count) {
  if (count < 1 || count == colCount_) return;
  colCount_ = count;
  colWidths_.resize(count, defaultColWidth_);
  if (fixedCols_ >= count) fixedCols_ = count - 1;
  GeometryChanged();
  ClampCurrentCell();
}

void TDrawGrid::SetRowCount(int count) {
  if (count < 1 || count == rowCount_) return;
  rowCount_ = count;
  if (fixedRows_ >= count) fixedRows_ = count - 1;
  GeometryChanged();
  ClampCurrentCell();
}

void TDrawGrid::SetFixedCols(int count) {
  if (count < 0 || count >= colCount_ || count == fixedCols_) return;
  fixedCols_ = count;
  GeometryChanged();
  ClampCurrentCell();
  Invalidate();
}

void TDrawGrid::SetFixedRows(int count) {
  if (count < 0 || count >= rowCount_ || count == fixedRows_) return;
  fixedRows_ = count;
  GeometryChanged();
  ClampCurrentCell();
  Invalidate();
}

void TDrawGrid::SetDefaultColWidth(int width) {
  if (width < 0) return;
  defaultColWidth_ = width;
  std::fill(colWidths_.begin(), colWidths_.end(), width);
  GeometryChanged();
}

void TDrawGrid::SetDefaultRowHeight(int height) {
  if (height < 0) return;
  defaultRowHeight_ = height;
  GeometryChanged();
}

int TDrawGrid::ColWidth(int col) const {
  if (col < 0 || col >= colCount_) return defaultColWidth_;
  return colWidths_[col];
}

void TDrawGrid::SetColWidth(int col, int width) {
  if (col < 0 || col >= colCount_ || width < 0) return;
  colWidths_[col] = width;
  GeometryChanged();
}

int TDrawGrid::RowHeight(int /*row*/) const {
  return defaultRowHeight_;
}

void TDrawGrid::SetGridLineWidth(int width) {
  if (width < 0) return;
  gridLineWidth_ = width;
  GeometryChanged();
}

void TDrawGrid::SetFont(const TFont &font) {
  font_ = font;
  GeometryChanged();
  Invalidate();
}

void TDrawGrid::SetHeight(int height) {
  if (maxHeight_ > 0) height = std::min(height, maxHeight_);
  if (minHeight_ > 0) height = std::max(height, minHeight_);
  height_ = std::max(height, 0);
  GeometryChanged();
}

void TDrawGrid::SetHeightLimits(int minHeight, int maxHeight) {
  minHeight_ = std::max(minHeight, 0);
  maxHeight_ = std::max(maxHeight, 0);
  SetHeight(height_);
}

void TDrawGrid::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (listener_) listener_->VisibilityChanged();
}

void TDrawGrid::SetOptions(TGridOptions options) {
  if (options == options_) return;
  options_ = options;
  if (!HasOption(goEditing)) {
    HideEditor();
  } else if (HasOption(goAlwaysShowEditor)) {
    ShowEditor();
  }
  Invalidate();
}

void TDrawGrid::SetCurrentCell(int col, int row) {
  if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_) return;
  if (col == col_ && row == row_) return;
  if (movingCurrent_) return;  // a handler moving the cell while it is being moved
  movingCurrent_ = true;
  const bool allowed = SelectCell(col, row);
  if (allowed) {
    HideEditor();
    col_ = col;
    row_ = row;
  }
  movingCurrent_ = false;
  if (!allowed) {
    editorPending_ = false;
    return;
  }
  if (listener_) listener_->CurrentCellChanged();
  OpenEditorIfAlwaysShown();
  Click();
}

void TDrawGrid::OpenEditorIfAlwaysShown() {
  const bool pending = editorPending_;
  editorPending_ = false;
  if (pending || (HasOption(goEditing) && HasOption(goAlwaysShowEditor))) ShowEditor();
}

void TDrawGrid::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  InvalidateCell(col_, row_);
}

void TDrawGrid::SetFocus() {
  if (listener_) listener_->FocusRequested();
}

void TDrawGrid::ShowEditor() {
  if (movingCurrent_) {
    editorPending_ = true;
    return;
  }
  if (editorShown_ || !HasOption(goEditing) || !IsOrdinaryCol(col_) || !IsOrdinaryRow(row_)) {
    return;
  }
  editorText_ = GetEditText(col_, row_);
  editorShown_ = true;
  if (listener_) listener_->EditorChanged();
}

void TDrawGrid::HideEditor() {
  if (movingCurrent_) editorPending_ = false;
  if (!editorShown_) return;
  // Closed first, so that a handler reacting to the stored text sees the editor closed.
  editorShown_ = false;
  SetEditText(col_, row_, editorText_);
  if (listener_) listener_->EditorChanged();
}

void TDrawGrid::EditorTextEdited(const std::string &text) {
  if (!editorShown_) return;
  editorText_ = text;
  SetEditText(col_, row_, text);
}

void TDrawGrid::SetEditorText(const std::string &text) {
  if (!editorShown_) return;
  editorText_ = text;
  if (listener_) listener_->EditorChanged();
  SetEditText(col_, row_, text);
}

namespace {

// Where index ends up when the item at from moves to to.
int MovedIndex(int index, int from, int to) {
  if (index == from) return to;
  if (from < to && index > from && index <= to) return index - 1;
  if (from > to && index >= to && index < from) return index + 1;
  return index;
}

}  // namespace

void TDrawGrid::ReorderColumn(int from, int to) {
  if (from < 0 || to < 0 || from >= colCount_ || to >= colCount_ || from == to) return;
  const int width = colWidths_[from];
  colWidths_.erase(colWidths_.begin() + from);
  colWidths_.insert(colWidths_.begin() + to, width);
  col_ = MovedIndex(col_, from, to);
  GeometryChanged();
  if (listener_) listener_->CurrentCellChanged();
  Invalidate();
}

void TDrawGrid::ReorderRow(int from, int to) {
  if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_ || from == to) return;
  row_ = MovedIndex(row_, from, to);
  if (listener_) listener_->CurrentCellChanged();
  Invalidate();
}

bool TDrawGrid::MoveColumn(int from, int to) {
  if (!IsOrdinaryCol(from) || !IsOrdinaryCol(to) || from == to) return false;
  HideEditor();
  ReorderColumn(from, to);
  ColumnMoved(from, to);
  return true;
}

bool TDrawGrid::MoveRow(int from, int to) {
  if (!IsOrdinaryRow(from) || !IsOrdinaryRow(to) || from == to) return false;
  HideEditor();
  ReorderRow(from, to);
  RowMoved(from, to);
  return true;
}

void TDrawGrid::InvalidateCell(int col, int row) {
  if (listener_) listener_->InvalidateCell(col, row);
}

void TDrawGrid::InvalidateColumn(int col) {
  if (listener_) listener_->InvalidateColumn(col);
}

void TDrawGrid::InvalidateRow(int row) {
  if (listener_) listener_->InvalidateRow(row);
}

void TDrawGrid::Invalidate() {
  if (listener_) listener_->InvalidateAll();
}

TGridDrawState TDrawGrid::DrawStateOf(int col, int row) const {
  if (col < fixedCols_ || row < fixedRows_) return gdFixed;
  if (col != col_ || row != row_) return 0;
  return focused_ ? (gdSelected | gdFocused) : gdSelected;
}

void TDrawGrid::PaintCell(TCanvas &canvas, int col, int row, const TRect &rect) {
  const TGridDrawState state = DrawStateOf(col, row);
  canvas.Font() = font_;
  if (state & gdFixed) {
    canvas.SetBrushColor(clBtnFace);
  } else if ((state & gdSelected) && !(state & gdFocused)) {
    canvas.SetBrushColor(clHighlight);
    canvas.Font().Color = clHighlightText;
  } else {
    canvas.SetBrushColor(clWindow);
  }
  canvas.FillRect(rect);
  DrawCell(canvas, col, row, rect, state);
}

void TDrawGrid::HandleKeyDown(unsigned short key, TShiftState shift) {
  KeyDown(key, shift);
  if (key == 0) return;
  const int firstCol = std::min(fixedCols_, colCount_ - 1);
  const int firstRow = std::min(fixedRows_, rowCount_ - 1);
  const int lastCol = colCount_ - 1;
  const int lastRow = rowCount_ - 1;
  // From a fixed cell (a program may put the cursor there) the movement starts at the edge.
  const int col = std::max(col_, firstCol);
  const int row = std::max(row_, firstRow);
  const bool ctrl = (shift & ssCtrl) != 0;
  switch (key) {
    case vkLeft:
      SetCurrentCell(std::max(col - 1, firstCol), row);
      break;
    case vkRight:
      SetCurrentCell(std::min(col + 1, lastCol), row);
      break;
    case vkUp:
      SetCurrentCell(col, std::max(row - 1, firstRow));
      break;
    case vkDown:
      SetCurrentCell(col, std::min(row + 1, lastRow));
      break;
    case vkHome:
      SetCurrentCell(firstCol, ctrl ? firstRow : row);
      break;
    case vkEnd:
      SetCurrentCell(lastCol, ctrl ? lastRow : row);
      break;
    case vkPrior:
      SetCurrentCell(col, std::max(row - pageRows_, firstRow));
      break;
    case vkNext:
      SetCurrentCell(col, std::min(row + pageRows_, lastRow));
      break;
    case vkF2:
      ShowEditor();
      break;
    default:
      break;
  }
}

void TDrawGrid::MouseDownAt(int col, int row) {
  mouseCol_ = col;
  mouseRow_ = row;
  if (IsOrdinaryCol(col) && IsOrdinaryRow(row)) SetCurrentCell(col, row);
}

void TDrawGrid::DblClickAt(int col, int row) {
  mouseCol_ = col;
  mouseRow_ = row;
  DblClick();
}

void TDrawGrid::DrawCell(TCanvas & /*canvas*/, int /*col*/, int /*row*/, const TRect & /*rect*/,
                         TGridDrawState /*state*/) {}

bool TDrawGrid::SelectCell(int /*col*/, int /*row*/) {
  return true;
}

void TDrawGrid::Click() {
  if (OnClick) OnClick();
}

void TDrawGrid::DblClick() {
  if (OnDblClick) OnDblClick();
}

void TDrawGrid::KeyPress(unsigned char &key) {
  if (OnKeyPress) OnKeyPress(key);
}

void TDrawGrid::KeyDown(unsigned short &key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(key, shift);
}

void TDrawGrid::ColumnMoved(int /*from*/, int /*to*/) {}

void TDrawGrid::RowMoved(int /*from*/, int /*to*/) {}

std::string TDrawGrid::GetEditText(int /*col*/, int /*row*/) {
  return {};
}

std::string TDrawGrid::CellHint(int /*col*/, int /*row*/) const {
  return {};
}

void TDrawGrid::SetEditText(int col, int row, const std::string &text) {
  if (OnSetEditText) OnSetEditText(col, row, text);
}

}  // namespace vantorel
