// A model between a view and the model it shows that counts what the view asks of it: every
// data() and headerData() call, of any role. Tests that guard a huge table against work in
// proportion to its rows or columns count these requests instead of timing them.
#pragma once

#include <QIdentityProxyModel>

namespace shell::testing {

class CountingProxy final : public QIdentityProxyModel
{
public:
    explicit CountingProxy(QAbstractItemModel* source, QObject* parent = nullptr)
        : QIdentityProxyModel(parent)
    {
        setSourceModel(source);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        ++m_asked;
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        ++m_asked;
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    long long asked() const { return m_asked; }

private:
    mutable long long m_asked = 0;
};

} // namespace shell::testing
