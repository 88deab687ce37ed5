// The editor grid's view: cells of a fixed size, no headers, edited in place. Typing into a
// cell replaces its text, F2, a double click or a click on the current cell edits it, Enter or
// leaving the cell commits; arrow keys and Tab move between cells, Tab also out of a cell being
// edited, without opening the next one. Every column has one width, which the user can widen
// and narrow in steps, so that numbers of up to 22 characters can be read whole. A .csv or
// .txt file dropped on the grid is reported to be imported; other drops go on to the window.
// Shift with the arrow keys or the mouse selects a block of cells, as in a spreadsheet; Delete
// and Backspace ask for the block's texts to be cleared.
#pragma once

#include "shell/scaling.h"

#include <QTableView>
#include <QTimer>

namespace shell {

class GridView final : public QTableView
{
    Q_OBJECT

public:
    // Column widths in design pixels, from narrowest to widest; the designed width is 68.
    static constexpr int kDefaultCellWidth = 68;
    static constexpr int kCellWidthStep = 34;
    static constexpr int kMinCellWidth = 34;
    static constexpr int kMaxCellWidth = 272;

    GridView(const Scaling& scaling, QWidget* parent = nullptr);

    int cellWidth() const { return m_cellWidth; }
    // Sets every column's width; false (and nothing changed) for a width that is not one of
    // the steps from kMinCellWidth to kMaxCellWidth.
    bool setCellWidth(int designWidth);
    void widenCells() { setCellWidth(m_cellWidth + kCellWidthStep); }
    void narrowCells() { setCellWidth(m_cellWidth - kCellWidthStep); }
    void resetCellWidth() { setCellWidth(kDefaultCellWidth); }

signals:
    void cellWidthChanged(int designWidth);
    // A local .csv or .txt file, alone, was dropped on the grid.
    void tableFileDropped(const QString& path);
    // Delete or Backspace while no cell is edited: clear the selected block of cells.
    void clearCellsRequested(int left, int top, int right, int bottom);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Scaling m_scaling;
    int m_cellWidth = kDefaultCellWidth;
    // A click on the current cell edits it in place once a double click can no longer follow.
    // Any key or click before then cancels it: the key starts an edit of its own that replaces
    // the text, and an editor opening late over it would take the following keys.
    QTimer m_clickEdit;
    bool m_pressOnCurrent = false;
};

} // namespace shell
