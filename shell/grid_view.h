// The editor grid's view: cells of a fixed size, no headers, edited in place. Typing into a
// cell replaces its text, F2 edits it, Enter or leaving the cell commits; arrow keys and Tab
// move between cells, Tab also out of a cell being edited, without opening the next one.
#pragma once

#include "shell/scaling.h"

#include <QTableView>

namespace shell {

class GridView final : public QTableView
{
    Q_OBJECT

public:
    GridView(const Scaling& scaling, QWidget* parent = nullptr);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

} // namespace shell
