#include "shell/grid_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QUrl>

namespace shell {
namespace {

// The path of the one local .csv or .txt file that data carries, or "".
QString tableFileOf(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return {};
    const QString path = urls.front().toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt") ? path : QString();
}

} // namespace

GridView::GridView(const Scaling& scaling, QWidget* parent) : QTableView(parent), m_scaling(scaling)
{
    // Both headers stay hidden and fixed: sizing sections to their contents would visit every
    // one of up to 10000 rows and columns.
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(scaling.px(kDefaultCellWidth));
    verticalHeader()->setDefaultSectionSize(scaling.px(34));
    // Qt paints every widget through a back buffer: the grid is drawn double-buffered as it is.
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The current cell is selected, drawn selected, and one corner of a selected block.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);

    m_clickEdit.setSingleShot(true);
    connect(&m_clickEdit, &QTimer::timeout, this, [this] {
        if (state() == NoState && currentIndex().isValid())
            edit(currentIndex());
    });
}

bool GridView::setCellWidth(int designWidth)
{
    if (designWidth < kMinCellWidth || designWidth > kMaxCellWidth ||
        (designWidth - kMinCellWidth) % kCellWidthStep != 0)
        return false;
    if (designWidth == m_cellWidth)
        return true;
    m_cellWidth = designWidth;
    // No column has a width of its own, so the default size is every column's width.
    horizontalHeader()->setDefaultSectionSize(m_scaling.px(designWidth));
    emit cellWidthChanged(designWidth);
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    m_clickEdit.stop();
    if (state() == NoState && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        // The block is one range (ContiguousSelection); without one, the current cell.
        const QItemSelection selection = selectionModel()->selection();
        const QModelIndex current = currentIndex();
        if (!selection.isEmpty()) {
            const QItemSelectionRange& block = selection.first();
            emit clearCellsRequested(block.left(), block.top(), block.right(), block.bottom());
        } else if (current.isValid()) {
            emit clearCellsRequested(current.column(), current.row(), current.column(),
                                     current.row());
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    m_clickEdit.stop();
    const QModelIndex pressed = indexAt(event->position().toPoint());
    m_pressOnCurrent = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
                       pressed.isValid() && pressed == currentIndex() && state() == NoState;
    QTableView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (m_pressOnCurrent && indexAt(event->position().toPoint()) == currentIndex() &&
        state() == NoState)
        m_clickEdit.start(QApplication::styleHints()->mouseDoubleClickInterval());
    m_pressOnCurrent = false;
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_clickEdit.stop();
    m_pressOnCurrent = false;
    QTableView::mouseDoubleClickEvent(event);
}

void GridView::focusOutEvent(QFocusEvent* event)
{
    m_clickEdit.stop();
    QTableView::focusOutEvent(event);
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

void GridView::dragEnterEvent(QDragEnterEvent* event)
{
    // Ignored drags go on to the window, which may take other files.
    if (tableFileOf(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void GridView::dragMoveEvent(QDragMoveEvent* event)
{
    if (tableFileOf(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void GridView::dropEvent(QDropEvent* event)
{
    const QString path = tableFileOf(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit tableFileDropped(path);
}

} // namespace shell
