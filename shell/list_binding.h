// The stored list LVMatrix: a report-style view over the workspace's ListView model. The model
// holds the items, the selected and the focused item; the view shows them and reports clicks,
// keyboard moves and in-place renames back through the dispatcher.
#pragma once

#include "main/controls/controls.h"
#include "shell/dispatch.h"

#include <QAbstractTableModel>
#include <QTreeView>

namespace shell {

class ListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn = 0,
        WidthColumn = 1,
        HeightColumn = 2,
        ColumnCount = 3
    };

    ListModel(workspace::ListView& list, Dispatcher& dispatcher, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Re-reads the list after the workspace changed it.
    void refresh();

private:
    workspace::ListView& m_list;
    Dispatcher& m_dispatcher;
    int m_rows;
};

// The list widget. A click on an empty part clears the selection and keeps the focused item,
// as the model wants; the rest of the input comes from the view's selection model.
class StoredListView final : public QTreeView
{
    Q_OBJECT

public:
    StoredListView(workspace::ListView& list, Dispatcher& dispatcher, QWidget* parent = nullptr);

    ListModel* listModel() const { return m_model; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showModelState();
    void reportSelection();
    void reportFocus();

    workspace::ListView& m_list;
    Dispatcher& m_dispatcher;
    ListModel* m_model;
    bool m_showing = false; // set while the view takes the model's state, so it reports nothing
};

} // namespace shell
