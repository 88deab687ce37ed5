// The editor grid SGMatrix as a Qt table model. It answers only for the cells a view asks for,
// straight from the string grid's sparse texts, so a 10000 x 10000 editor costs memory only
// for the cells that hold text. Edits go through the dispatcher into StringGrid::setCell.
#pragma once

#include "main/controls/controls.h"
#include "shell/dispatch.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <string_view>

namespace shell {

class GridModel final : public QAbstractTableModel, private workspace::StringGrid::Observer
{
    Q_OBJECT

public:
    GridModel(workspace::StringGrid& grid, Dispatcher& dispatcher, QObject* parent = nullptr);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // What a cell's tool tip says of its text (TFormMain::cellDescription: in exact mode the
    // decimal value beside a fraction); unset, the text itself. A text too long for one line
    // is shown whole, broken into lines.
    using Description = std::function<std::string(std::string_view text)>;
    void setDescription(Description description) { m_description = std::move(description); }
    // The descriptions changed (the mode did): views and the status bar ask again.
    void descriptionsChanged();

private:
    void cellChanged(int col, int row) override;
    void blockChanged(int cols, int rows) override;
    void sizeChanged(int cols, int rows) override;

    workspace::StringGrid& m_grid;
    Dispatcher& m_dispatcher;
    Description m_description;
    // The size the views know; it follows the grid through insert and remove signals, which
    // keep the current cell and the scroll position where a reset would lose them.
    int m_rows;
    int m_cols;
};

} // namespace shell
