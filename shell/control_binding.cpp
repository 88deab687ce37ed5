/*
 * Each binding joins two one-way paths: a Qt signal carries the user's input through the
 * dispatcher, and a view function copies the model back into the widget on viewChanged. The inputs
 * used are clicked and textEdited, which Qt doesn't emit for setChecked or setText, so a refresh
 * isn't taken for user input. Model and dispatcher are held by reference and must outlive the
 * connections, which end with the widget.
 */
#include "shell/control_binding.h"

#include "shell/view_hook.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace shell {

void bindButton(QAbstractButton* button, workspace::Button& model, Dispatcher& dispatcher,
                std::function<void()> handler)
{
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [&dispatcher, handler = std::move(handler)] {
                         dispatcher.run(handler, Dispatcher::Cursor::Busy);
                     });
    bindView(model.viewChanged, button, [button, &model] {
        const QString caption = literalCaption(model.caption());
        if (button->text() != caption)
            button->setText(caption);
    });
}

void bindCheckBox(QCheckBox* box, workspace::CheckBox& model, Dispatcher& dispatcher)
{
    // The empty handler selects the branch that only sets the model, without the busy cursor.
    bindCheckBox(box, model, dispatcher, {});
}

void bindCheckBox(QCheckBox* box, workspace::CheckBox& model, Dispatcher& dispatcher,
                  std::function<void()> handler)
{
    QObject::connect(box, &QAbstractButton::clicked, box,
                     [box, &model, &dispatcher, handler = std::move(handler)](bool checked) {
                         if (handler) {
                             dispatcher.run(
                                 [&model, &handler, checked] {
                                     // Set first, so that the handler already finds the new state
                                     // in the model.
                                     model.setChecked(checked);
                                     handler();
                                 },
                                 Dispatcher::Cursor::Busy);
                         } else {
                             dispatcher.run([&model, checked] { model.setChecked(checked); });
                         }
                         // Qt has toggled the box before clicked arrives; if the model ends up
                         // with another state, the box goes back to it.
                         if (box->isChecked() != model.checked()) {
                             const QSignalBlocker blocker(box);
                             box->setChecked(model.checked());
                         }
                     });
    bindView(model.viewChanged, box, [box, &model] {
        const QSignalBlocker blocker(box);
        box->setText(literalCaption(model.caption()));
        box->setChecked(model.checked());
        box->setEnabled(model.enabled());
    });
}

void bindEdit(QLineEdit* edit, workspace::Edit& model, Dispatcher& dispatcher)
{
    QObject::connect(
        edit, &QLineEdit::textEdited, edit, [&model, &dispatcher](const QString& text) {
            dispatcher.run([&model, value = text.toStdString()] { model.setText(value); });
        });
    bindView(model.viewChanged, edit, [edit, &model] {
        const QString text = QString::fromStdString(model.text());
        // Rewriting equal text would move the cursor to the end: after typing 1 inside "23", "213"
        // must keep it behind the 1.
        if (edit->text() != text) {
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
    });
}

} // namespace shell
