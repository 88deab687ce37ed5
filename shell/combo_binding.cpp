/*
 * Keeps a combo box in step with its model: a model change redraws the box with its signals
 * blocked, and a user's pick goes through the dispatcher to the model.
 */
#include "shell/combo_binding.h"

#include "shell/view_hook.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

namespace shell {

void showComboBox(QComboBox* box, const workspace::ComboBox& model)
{
    const QSignalBlocker blocker(box);
    QStringList items;
    for (const std::string& item : model.items())
        items << QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // Refilled on a difference only, so a mere change of choice leaves the list alone.
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(model.itemIndex());
}

void connectComboBox(QComboBox* box, Dispatcher& dispatcher, std::function<void(int)> choose)
{
    // Unlike currentIndexChanged, activated comes from the user's picks, not from setCurrentIndex.
    QObject::connect(box, &QComboBox::activated, box,
                     [&dispatcher, choose = std::move(choose)](int index) {
                         dispatcher.run([&choose, index] { choose(index); });
                     });
}

void bindComboBox(QComboBox* box, workspace::ComboBox& model, Dispatcher& dispatcher)
{
    connectComboBox(box, dispatcher, [&model](int index) { model.setItemIndex(index); });
    bindView(model.viewChanged, box, [box, &model] { showComboBox(box, model); });
}

} // namespace shell
