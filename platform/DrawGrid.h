// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TDrawGrid: the state and behaviour of an owner-drawn grid, free of any toolkit. A grid holds
// no cell data of its own: a derived class paints every cell in DrawCell and answers the
// handlers below. A view (the Qt widget) shows any TDrawGrid: it observes it through
// TDrawGridListener, paints visible cells with PaintCell, and turns its key and mouse events
// into HandleKeyDown, KeyPress, MouseDownAt, DblClickAt, MoveColumn, MoveRow and the editor
// calls.
//
// Indices count from 0; fixed columns and rows are the first FixedCols / FixedRows. Setters
// ignore values out of their range rather than fail.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace vantorel {

enum TGridOption : unsigned {
  goFixedVertLine = 1u << 0,     // vertical lines between fixed cells
  goFixedHorzLine = 1u << 1,     // horizontal lines between fixed cells
  goVertLine = 1u << 2,          // vertical lines between ordinary cells
  goHorzLine = 1u << 3,          // horizontal lines between ordinary cells
  goRowMoving = 1u << 4,         // rows may be dragged by their fixed cell in column 0
  goColMoving = 1u << 5,         // columns may be dragged by their fixed cell in row 0
  goEditing = 1u << 6,           // the in-place editor may be shown
  goAlwaysShowEditor = 1u << 7,  // with goEditing: the editor stands on every current cell
};
using TGridOptions = unsigned;

// Draw state of one cell, a set of these bits.
enum TGridDrawStateBit : unsigned {
  gdSelected = 1u << 0,  // the current cell (never a fixed one)
  gdFocused = 1u << 1,   // the current cell while the grid has the keyboard focus
  gdFixed = 1u << 2,     // a cell of a fixed column or row
};
using TGridDrawState = unsigned;

// Keyboard modifiers, a set of these bits.
enum TShiftStateBit : unsigned { ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2 };
using TShiftState = unsigned;

// Virtual key codes of HandleKeyDown / KeyDown (the view maps its keys onto them; a letter or
// digit key is its capital ASCII code).
constexpr unsigned short vkBack = 0x08;
constexpr unsigned short vkTab = 0x09;
constexpr unsigned short vkReturn = 0x0D;
constexpr unsigned short vkEscape = 0x1B;
constexpr unsigned short vkSpace = 0x20;
constexpr unsigned short vkPrior = 0x21;  // Page Up
constexpr unsigned short vkNext = 0x22;   // Page Down
constexpr unsigned short vkEnd = 0x23;
constexpr unsigned short vkHome = 0x24;
constexpr unsigned short vkLeft = 0x25;
constexpr unsigned short vkUp = 0x26;
constexpr unsigned short vkRight = 0x27;
constexpr unsigned short vkDown = 0x28;
constexpr unsigned short vkInsert = 0x2D;
constexpr unsigned short vkDelete = 0x2E;
constexpr unsigned short vkF1 = 0x70;  // F1 ... F12 follow in order
constexpr unsigned short vkF2 = 0x71;

// Characters of KeyPress (code page 1251 bytes).
constexpr unsigned char kBackspaceChar = 0x08;
constexpr unsigned char kTabChar = 0x09;
constexpr unsigned char kEnterChar = 0x0D;
constexpr unsigned char kEscapeChar = 0x1B;

// How a view follows a grid. Every call comes after the grid's state has changed. Default
// bodies do nothing, so a view overrides what it needs.
class TDrawGridListener {
 public:
  virtual ~TDrawGridListener() = default;
  // ColCount, RowCount, FixedCols/Rows, widths, heights, line width, font, Height or its limits.
  virtual void GridGeometryChanged() {}
  // Col or Row changed (scroll it into view; move the editor with it).
  virtual void CurrentCellChanged() {}
  virtual void InvalidateCell(int /*col*/, int /*row*/) {}
  virtual void InvalidateColumn(int /*col*/) {}
  virtual void InvalidateRow(int /*row*/) {}
  virtual void InvalidateAll() {}
  // The editor was shown or hidden, or its text was set by the grid (not by typing).
  virtual void EditorChanged() {}
  virtual void VisibilityChanged() {}
  // The grid asks for the keyboard focus (SetFocus).
  virtual void FocusRequested() {}
};

class TDrawGrid {
 public:
  TDrawGrid();
  virtual ~TDrawGrid() = default;
  TDrawGrid(const TDrawGrid &) = delete;
  TDrawGrid &operator=(const TDrawGrid &) = delete;

  // The one view that follows this grid, or nullptr; not owned.
  void SetListener(TDrawGridListener *listener) { listener_ = listener; }

  // --- geometry ---
  // Counts are at least 1; fixed counts stay below them (a grid keeps one ordinary column and
  // row, as long as the counts allow). Col and Row are moved inside the new counts without
  // SelectCell or Click.
  int ColCount() const { return colCount_; }
  void SetColCount(int count);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int count);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int count);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int count);

  // Setting the default width resets every individual column width to it.
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int width);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int height);
  // A column's own width (DefaultColWidth until set); out-of-range columns give the default.
  int ColWidth(int col) const;
  void SetColWidth(int col, int width);
  int RowHeight(int row) const;  // every row has DefaultRowHeight
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int width);

  // The font the view sets on the canvas before each DrawCell.
  const TFont &Font() const { return font_; }
  void SetFont(const TFont &font);

  // The control's own place and height in its parent, in pixels. SetHeight keeps the height
  // within [MinHeight, MaxHeight]; a limit of 0 means none.
  int Top() const { return top_; }
  void SetTop(int top) { top_ = top; }
  int Height() const { return height_; }
  void SetHeight(int height);
  int MinHeight() const { return minHeight_; }
  int MaxHeight() const { return maxHeight_; }
  // Sets both limits and applies them to Height.
  void SetHeightLimits(int minHeight, int maxHeight);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // --- options ---
  TGridOptions Options() const { return options_; }
  // Turning goEditing off closes the editor; having goEditing and goAlwaysShowEditor both on
  // shows it on the current cell.
  void SetOptions(TGridOptions options);
  bool HasOption(TGridOption option) const { return (options_ & option) != 0; }
  void IncludeOption(TGridOption option) { SetOptions(options_ | option); }
  void ExcludeOption(TGridOption option) { SetOptions(options_ & ~option); }

  // --- current cell ---
  int Col() const { return col_; }
  int Row() const { return row_; }
  // Moving the current cell: SelectCell(newCol, newRow) is asked first and may refuse (nothing
  // changes). Otherwise an open editor is closed on the old cell (storing its text), the cell
  // becomes current, the view is told, the editor is reopened there when goAlwaysShowEditor is
  // on, and Click runs. Setting the cell that is already current does nothing; a column or row
  // outside the counts is ignored. Fixed cells may be made current by a program.
  void SetCol(int col) { SetCurrentCell(col, row_); }
  void SetRow(int row) { SetCurrentCell(col_, row); }
  void SetCurrentCell(int col, int row);

  // --- focus ---
  // The view reports whether it holds the keyboard focus; the grid's paint state depends on it.
  bool Focused() const { return focused_; }
  void SetFocused(bool focused);
  // Asks the view for the keyboard focus.
  void SetFocus();

  // --- in-place editor ---
  bool EditorMode() const { return editorShown_; }
  const std::string &EditorText() const { return editorText_; }
  // Opens the editor on the current cell with GetEditText's text; needs goEditing and a
  // non-fixed current cell, else nothing. During a move of the current cell the opening waits
  // for the new cell.
  void ShowEditor();
  // Closes an open editor; its text is stored with SetEditText first.
  void HideEditor();
  // The view reports each change the user makes to the editor's text: it is kept and passed on
  // to SetEditText. Ignored while the editor is closed.
  void EditorTextEdited(const std::string &text);
  // The grid puts a text into the open editor (the view shows it) and stores it through
  // SetEditText. Ignored while the editor is closed.
  void SetEditorText(const std::string &text);

  // --- moving rows and columns (drags of the fixed header cells) ---
  // Moves column from to position to (the columns between shift by one toward from), moving
  // widths and the current column with it, repaints, then calls ColumnMoved. Both indices
  // must be ordinary columns (FixedCols ... ColCount-1) and differ, else false and nothing
  // happens. Needs no option: the view checks goColMoving before it drags.
  bool MoveColumn(int from, int to);
  // The same for rows (FixedRows ... RowCount-1), then RowMoved.
  bool MoveRow(int from, int to);

  // --- repaint requests, passed to the view ---
  void InvalidateCell(int col, int row);
  void InvalidateColumn(int col);
  void InvalidateRow(int row);
  void Invalidate();

  // --- what the view calls ---
  // Paints one cell as the platform does, then calls DrawCell: fills rect with the fixed colour
  // (fixed cells), the highlight colour (the current cell while the grid has no focus) or the
  // window colour, and sets the canvas font to Font() (in the highlight text colour on that
  // highlighted cell). The view draws the grid lines; no focus rectangle is drawn.
  void PaintCell(TCanvas &canvas, int col, int row, const TRect &rect);
  TGridDrawState DrawStateOf(int col, int row) const;
  // A key went down: KeyDown first; a key it leaves unconsumed gets the standard movement of
  // the current cell among the ordinary cells: arrows by one, Home/End (with Ctrl: the first or
  // last cell), Page Up/Down by PageRows() rows; F2 opens the editor.
  void HandleKeyDown(unsigned short key, TShiftState shift);
  // A mouse press on a cell: it is remembered as MouseCell; an ordinary cell becomes current.
  // A press on a fixed cell only starts a drag, which is the view's.
  void MouseDownAt(int col, int row);
  // A double click on a cell: it is remembered as MouseCell, then DblClick runs.
  void DblClickAt(int col, int row);
  int MouseCol() const { return mouseCol_; }
  int MouseRow() const { return mouseRow_; }
  // How many rows Page Up/Down move; the view sets it from its visible height.
  int PageRows() const { return pageRows_; }
  void SetPageRows(int rows) { pageRows_ = rows < 1 ? 1 : rows; }

  // --- events the host may install (the platform's own events) ---
  std::function<void(unsigned char &key)> OnKeyPress;
  std::function<void(unsigned short &key, TShiftState shift)> OnKeyDown;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(int col, int row, const std::string &text)> OnSetEditText;

  // --- handlers a derived grid replaces; the base bodies are the platform's behaviour ---
  // Paints one cell; the canvas already holds the background and font (PaintCell). Base: nothing.
  virtual void DrawCell(TCanvas &canvas, int col, int row, const TRect &rect, TGridDrawState state);
  // May the current cell move to (col, row)? Base: true.
  virtual bool SelectCell(int col, int row);
  // After every change of the current cell. Base: OnClick.
  virtual void Click();
  // After a double click (MouseCell is the cell under the pointer). Base: OnDblClick.
  virtual void DblClick();
  // A typed character (code page 1251); set key to 0 to consume it. The view routes every
  // typed character here; while the editor is open it does so first and then inserts what is
  // left (nothing when 0). Base: OnKeyPress.
  virtual void KeyPress(unsigned char &key);
  // A key went down, before the standard movement; set key to 0 to consume it. Base: OnKeyDown.
  virtual void KeyDown(unsigned short &key, TShiftState shift);
  // After MoveColumn / MoveRow changed the platform's order. Base: nothing.
  virtual void ColumnMoved(int from, int to);
  virtual void RowMoved(int from, int to);
  // The text the editor opens with on (col, row). Base: empty.
  virtual std::string GetEditText(int col, int row);
  // The editor's text changed or the editor closes on (col, row). Base: OnSetEditText.
  virtual void SetEditText(int col, int row, const std::string &text);
  // A line of help shown while the pointer rests on (col, row); empty for none. Base: empty.
  virtual std::string CellHint(int col, int row) const;

 protected:
  // The platform part of MoveColumn / MoveRow alone (widths and current cell follow, the view
  // repaints), without calling the handler: a derived grid undoes a refused move with it.
  void ReorderColumn(int from, int to);
  void ReorderRow(int from, int to);

 private:
  bool IsOrdinaryCol(int col) const { return col >= fixedCols_ && col < colCount_; }
  bool IsOrdinaryRow(int row) const { return row >= fixedRows_ && row < rowCount_; }
  void ClampCurrentCell();
  void OpenEditorIfAlwaysShown();
  void GeometryChanged();

  TDrawGridListener *listener_ = nullptr;
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  std::vector<int> colWidths_;  // one per column
  int gridLineWidth_ = 1;
  TFont font_;
  int top_ = 0;
  int height_ = 0;
  int minHeight_ = 0;
  int maxHeight_ = 0;
  bool visible_ = true;
  TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  int col_ = 1;
  int row_ = 1;
  bool focused_ = false;
  bool editorShown_ = false;
  bool movingCurrent_ = false;
  bool editorPending_ = false;
  std::string editorText_;
  int mouseCol_ = -1;
  int mouseRow_ = -1;
  int pageRows_ = 10;
};

}  // namespace vantorel
