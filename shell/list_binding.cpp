/*
 * Shows a workspace list as a three-column table and turns what the user does there into calls on
 * that list. Selection, focus moves and renames go out through the dispatcher; the list's
 * viewChanged hook then brings its state back, first refreshing the table model and then setting
 * Qt's current and selected rows. While that state is copied in, m_showing is set, so the
 * selection signals it causes are not reported as user input. The list stays the authority: Qt's
 * selection is compared with it and corrected, never the other way round without a user call.
 */
#include "shell/list_binding.h"

#include "shell/view_hook.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace shell {
namespace {

// Draws the grid lines of a report list: the right and bottom edge of every cell.
class GridLineDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The base class paints first, so the lines lie on top of the cell's background and
        // selection colour.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect& r = option.rect;
        // QRect's right and bottom are inclusive: in a cell 100 pixels wide starting at 0 the line
        // runs at x = 99, still inside the cell.
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    // The style's row is as tall as the font, so the bottom grid line would cover the
    // descenders and an underscore ("A_MatrixL"): each row gets a margin above and below.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QFontMetrics metrics(option.font);
        // With a font 18 pixels high the margin is 3, so a row is at least 18 + 6 + 1 = 25 pixels;
        // the last pixel is for the bottom grid line.
        size.setHeight(std::max(size.height(), metrics.height()) + 2 * rowMargin(metrics) + 1);
        return size;
    }

    static int rowMargin(const QFontMetrics& metrics) { return std::max(2, metrics.height() / 6); }
};

} // namespace

ListModel::ListModel(workspace::ListView& list, Dispatcher& dispatcher, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_dispatcher(dispatcher), m_rows(list.count())
{
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // A table has rows only under the invalid root index. The count is the cached one, so views
    // see a new number only after refresh has announced it.
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const workspace::ListItem* item = m_list.item(index.row());
    if (item == nullptr)
        return {};
    if (role == Qt::ToolTipRole) {
        // A long name is cut by its column: the tool tip has it whole, escaped, as a tool tip
        // would otherwise take a name holding tags for rich text.
        if (index.column() != NameColumn || item->caption().empty())
            return {};
        return QStringLiteral("<p style='white-space:pre'>%1</p>")
            .arg(QString::fromStdString(item->caption()).toHtmlEscaped());
    }
    if (index.column() == NameColumn)
        return QString::fromStdString(item->caption());
    // Width and Height are the item's sub-items 0 and 1, hence the column less one. An item with
    // fewer sub-items shows an empty cell.
    const auto sub = static_cast<std::size_t>(index.column() - 1);
    if (sub < item->subItems().size())
        return QString::fromStdString(item->subItems()[sub]);
    return QString();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case WidthColumn:
        return QStringLiteral("Width");
    case HeightColumn:
        return QStringLiteral("Height");
    default:
        return {};
    }
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != NameColumn ||
        !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    workspace::ListItem* item = m_list.item(index.row());
    if (item == nullptr)
        return false;
    std::string caption = value.toString().toStdString();
    // The lambda borrows caption and item by reference, so it has to run before this method
    // returns. No dataChanged is emitted here; the row is announced anew by refresh.
    m_dispatcher.run([&] { m_list.userRename(item, std::move(caption)); });
    return true;
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Must agree with setData, which refuses every column but the name.
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

void ListModel::refresh()
{
    if (m_list.count() != m_rows) {
        // Lists are short and an item may have gone from the middle: read it anew.
        beginResetModel();
        // The cached count may change only between the begin and end calls, or views would hold
        // indexes to rows they were never told about. A reset also drops the view's current and
        // selected row, which showModelState sets again.
        m_rows = m_list.count();
        endResetModel();
    } else if (m_rows > 0) {
        // With an unchanged count the whole table is reported, for 3 rows from (0, 0) to (2, 2),
        // and the selection survives. An empty list has no last row to name, so nothing is
        // emitted.
        emit dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
    }
}

StoredListView::StoredListView(workspace::ListView& list, Dispatcher& dispatcher, QWidget* parent)
    : QTreeView(parent), m_list(list), m_dispatcher(dispatcher),
      m_model(new ListModel(list, dispatcher, this))
{
    setModel(m_model);
    setItemDelegate(new GridLineDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);

    // The selection stays visible when the list loses the focus.
    QPalette shown = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        shown.setColor(QPalette::Inactive, role, shown.color(QPalette::Active, role));
    setPalette(shown);

    // These connections must follow setModel, which gives the view the selection model they listen
    // to.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { reportSelection(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { reportFocus(); });
    bindView(m_list.viewChanged, this, [this] {
        // The flag is cleared again before showModelState, which sets and clears it for itself.
        m_showing = true;
        m_model->refresh();
        m_showing = false;
        showModelState();
    });
}

void StoredListView::mousePressEvent(QMouseEvent* event)
{
    if (!indexAt(event->position().toPoint()).isValid()) {
        // The base class is not called, so Qt's current row stays where it was.
        m_dispatcher.run([this] { m_list.userSelect(nullptr); }, Dispatcher::Cursor::Busy);
        return;
    }
    QTreeView::mousePressEvent(event);
}

void StoredListView::showModelState()
{
    m_showing = true;
    // Focus and selection are separate in the list, so the current row is moved with NoUpdate,
    // which leaves the selection alone. A negative row stands for no focused item and clears the
    // current index.
    const int focusedRow = m_list.indexOf(m_list.focused());
    if (currentIndex().row() != focusedRow || (focusedRow < 0 && currentIndex().isValid()))
        selectionModel()->setCurrentIndex(focusedRow >= 0 ? m_model->index(focusedRow, 0)
                                                          : QModelIndex(),
                                          QItemSelectionModel::NoUpdate);
    const int selectedRow = m_list.indexOf(m_list.selected());
    const QModelIndexList rows = selectionModel()->selectedRows();
    const int shownRow = rows.isEmpty() ? -1 : rows.first().row();
    // Both sides use -1 for nothing selected, so selection signals arise only on a real
    // difference.
    if (shownRow != selectedRow) {
        if (selectedRow >= 0)
            selectionModel()->select(m_model->index(selectedRow, 0),
                                     QItemSelectionModel::ClearAndSelect |
                                         QItemSelectionModel::Rows);
        else
            selectionModel()->clearSelection();
    }
    m_showing = false;
}

void StoredListView::reportSelection()
{
    if (m_showing)
        return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    workspace::ListItem* item = rows.isEmpty() ? nullptr : m_list.item(rows.first().row());
    // The list already has this selection, so a repeated signal causes no second userSelect. An
    // empty selection arrives here as nullptr and is passed on as a deselection.
    if (item == m_list.selected())
        return;
    m_dispatcher.run([this, item] { m_list.userSelect(item); }, Dispatcher::Cursor::Busy);
}

void StoredListView::reportFocus()
{
    if (m_showing)
        return;
    workspace::ListItem* item = m_list.item(currentIndex().row());
    // Unlike an empty selection, a lost current row is not reported: the list keeps its focused
    // item.
    if (item == nullptr || item == m_list.focused())
        return;
    m_dispatcher.run([this, item] { m_list.userFocus(item); });
}

} // namespace shell
