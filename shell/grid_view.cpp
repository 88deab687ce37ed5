#include "shell/grid_view.h"

#include <QHeaderView>

namespace shell {

GridView::GridView(const Scaling& scaling, QWidget* parent) : QTableView(parent)
{
    // Both headers stay hidden and fixed: sizing sections to their contents would visit every
    // one of up to 10000 rows and columns.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(scaling.px(68));
    verticalHeader()->setDefaultSectionSize(scaling.px(34));
    // Qt paints every widget through a back buffer: the grid is drawn double-buffered as it is.
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The current cell is the selected one, drawn selected.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint != QAbstractItemDelegate::EditNextItem &&
        hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next = moveCursor(
        hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (next.isValid())
        setCurrentIndex(next);
}

} // namespace shell
