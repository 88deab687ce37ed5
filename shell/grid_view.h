// The editor grid's view: cells of a fixed size, no headers, edited in place. Typing into a
// cell replaces its text, F2 edits it, Enter or leaving the cell commits; arrow keys and Tab
// move between cells, Tab also out of a cell being edited, without opening the next one.
// A .csv or .txt file dropped on the grid is reported to be imported; other drops go on to
// the window.
#pragma once

#include "shell/scaling.h"

#include <QTableView>

namespace shell {

class GridView final : public QTableView
{
    Q_OBJECT

public:
    GridView(const Scaling& scaling, QWidget* parent = nullptr);

signals:
    // A local .csv or .txt file, alone, was dropped on the grid.
    void tableFileDropped(const QString& path);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace shell
