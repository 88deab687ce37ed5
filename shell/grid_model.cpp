#include "shell/grid_model.h"

#include "shell/plain_text.h"

#include <algorithm>

namespace shell {
namespace {

// Characters per line of a tool tip: an exact entry of hundreds of digits has no blank to wrap
// at, so a longer text is shown as rich text in lines of this many characters.
constexpr qsizetype kToolTipLine = 80;

QString toolTipText(const std::string& text)
{
    const QString plain = QString::fromStdString(text);
    if (plain.size() <= kToolTipLine)
        return plainToolTip(plain);
    QStringList lines;
    for (qsizetype at = 0; at < plain.size(); at += kToolTipLine)
        lines << plain.mid(at, kToolTipLine).toHtmlEscaped();
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>")
        .arg(lines.join(QStringLiteral("<br>")));
}

} // namespace

GridModel::GridModel(workspace::StringGrid& grid, Dispatcher& dispatcher, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_dispatcher(dispatcher), m_rows(grid.rowCount()),
      m_cols(grid.colCount())
{
    m_grid.setObserver(this);
}

GridModel::~GridModel()
{
    m_grid.setObserver(nullptr);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // Asked thousands of times per paint: decide on the role before touching the store. The
    // tool tip shows a number in full where the narrow column elides it.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole &&
        role != Qt::ToolTipRole)
        return {};
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const std::string_view text = m_grid.cell(index.column(), index.row());
    if (role == Qt::ToolTipRole && m_description && !text.empty())
        return toolTipText(m_description(text));
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return role == Qt::ToolTipRole ? plainToolTip(shown) : shown;
}

void GridModel::descriptionsChanged()
{
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1), {Qt::ToolTipRole});
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const std::string text = value.toString().toStdString();
    const int col = index.column();
    const int row = index.row();
    // The grid reports the change back through cellChanged, which emits dataChanged.
    m_dispatcher.run([&] { m_grid.setCell(col, row, text); });
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

void GridModel::cellChanged(int col, int row)
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return; // kept by the grid, outside what is shown
    const QModelIndex changed = index(row, col);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::blockChanged(int cols, int rows)
{
    const int lastCol = std::min(cols, m_cols) - 1;
    const int lastRow = std::min(rows, m_rows) - 1;
    if (lastCol < 0 || lastRow < 0)
        return;
    // One signal for the whole block: a view repaints once instead of once per cell.
    emit dataChanged(index(0, 0), index(lastRow, lastCol), {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::sizeChanged(int cols, int rows)
{
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (cols > m_cols) {
        beginInsertColumns(QModelIndex(), m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    } else if (cols < m_cols) {
        beginRemoveColumns(QModelIndex(), cols, m_cols - 1);
        m_cols = cols;
        endRemoveColumns();
    }
}

} // namespace shell
