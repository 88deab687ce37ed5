// The editor grid's view: cells of a fixed size, no headers, edited in place. Typing into a
// cell replaces its text, F2, a double click or a click on the current cell edits it, Enter or
// leaving the cell commits; arrow keys and Tab move between cells, Tab also out of a cell being
// edited, without opening the next one.
#pragma once

#include "shell/scaling.h"

#include <QTableView>
#include <QTimer>

namespace shell {

class GridView final : public QTableView
{
    Q_OBJECT

public:
    GridView(const Scaling& scaling, QWidget* parent = nullptr);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A click on the current cell edits it in place once a double click can no longer follow.
    // Any key or click before then cancels it: the key starts an edit of its own that replaces
    // the text, and an editor opening late over it would take the following keys.
    QTimer m_clickEdit;
    bool m_pressOnCurrent = false;
};

} // namespace shell
