/*
 * Builds the File, Edit and Help menus from the form's MenuItem models and connects them to the
 * form's handlers and the window's commands. Each action mirrors its model: viewChanged copies
 * caption and visibility, and for items also the enabled state. For File and Edit commands the
 * menu action and the key share one closure, which calls beforeCommand if there is one and then
 * runs the handler through the dispatcher. The closures hold the form and the dispatcher by
 * reference, so both must outlive the window's actions and shortcuts.
 */
#include "shell/main_menu.h"

#include "main/files/names.h"
#include "shell/plain_text.h"
#include "shell/view_hook.h"
#include "shell/window_settings.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <string>
#include <tuple>
#include <unistd.h>

namespace shell {
namespace {

using workspace::MenuItem;
using workspace::TFormMain;

QKeySequence keyOf(const MenuItem& item)
{
    // PortableText reads the same key names on every platform and in every language; addItem turns
    // the result into NativeText for display.
    return QKeySequence(QString::fromStdString(item.shortcut()), QKeySequence::PortableText);
}

// The shortcut is only written beside the caption: the File and Edit shortcuts are window
// shortcuts of their own, because the Edit ones must run also while File1Click has not yet
// enabled their item, and the hidden items' shortcuts must do nothing.
QAction* addItem(QMenu* menu, MenuItem& item, const char* objectName)
{
    auto* action = new QAction(menu);
    action->setObjectName(QString::fromLatin1(objectName));
    // Decided once, at creation: a caption that later becomes or stops being "-" does not change
    // the kind of action.
    action->setSeparator(item.caption() == "-");
    menu->addAction(action);
    bindView(item.viewChanged, action, [action, &item] {
        // A separator with a text is drawn as a labelled section by some styles.
        if (!action->isSeparator()) {
            QString text = literalCaption(item.caption());
            // Qt menus draw what follows a tab in the shortcut column, so the key is shown without
            // being bound to the action.
            if (!item.shortcut().empty())
                text += QLatin1Char('\t') + keyOf(item).toString(QKeySequence::NativeText);
            action->setText(text);
        }
        action->setEnabled(item.enabled());
        action->setVisible(item.visible());
    });
    return action;
}

QMenu* addMenu(QMenuBar* bar, MenuItem& item, const char* objectName)
{
    auto* menu = new QMenu(bar);
    menu->setObjectName(QString::fromLatin1(objectName));
    bar->addMenu(menu);
    bindView(item.viewChanged, menu, [menu, &item] {
        menu->setTitle(literalCaption(item.caption()));
        // The menu bar shows a menu through its menuAction, so hiding the entry means hiding that
        // action and not the QMenu, which is the popup itself.
        menu->menuAction()->setVisible(item.visible());
    });
    return menu;
}

// File > Recent Sessions: the last sessions opened or saved, made anew each time it opens; a
// file that is gone is greyed out.
void addRecentSessions(QMenu* file, std::function<void(const QByteArray&)> open)
{
    QMenu* recent = file->addMenu(QStringLiteral("Recent Sessions"));
    recent->setObjectName(QStringLiteral("RecentSessions1"));
    recent->menuAction()->setObjectName(QStringLiteral("RecentSessions1Item"));
    QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, open = std::move(open)] {
        // Clearing deletes the actions made at the last opening, and their connections go with
        // them.
        recent->clear();
        const QList<QByteArray> paths = recentSessions();
        if (paths.isEmpty()) {
            recent->addAction(QStringLiteral("(none)"))->setEnabled(false);
            return;
        }
        int number = 0;
        for (const QByteArray& path : paths) {
            // Names are bytes: one that is not UTF-8 shows escaped, as in the messages.
            const std::string bytes = path.toStdString();
            const QString name = QString::fromStdString(workspace::shownPath(bytes));
            // "&1 work.tabulon": the digit is the menu's accelerator; "&" in a name is doubled.
            QString shown =
                QString::fromStdString(workspace::shownPath(workspace::fileNameOf(bytes)));
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The number is filled in before the name, so a "%1" or "%2" inside a file name is not
            // taken for a placeholder.
            QAction* action = recent->addAction(QStringLiteral("&%1 %2").arg(++number).arg(shown));
            action->setToolTip(plainToolTip(name));
            action->setStatusTip(name);
            // The check uses the raw bytes of the path, not the shown form, which may be escaped.
            // It tests only that the file exists, as of this opening of the menu.
            action->setEnabled(::access(bytes.c_str(), F_OK) == 0);
            // Each action keeps its own copy of open and of the unescaped path, as the loop's
            // variables are gone when it is triggered.
            QObject::connect(action, &QAction::triggered, recent, [open, path] { open(path); });
        }
    });
}

} // namespace

void buildMainMenu(QMainWindow* window, TFormMain& form, Dispatcher& dispatcher,
                   WindowCommands commands)
{
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));

    // File: the commands on files, each an item of the form with its handler, then Exit.
    struct FileCommand
    {
        MenuItem& item;
        const char* objectName;
        void (TFormMain::*handler)();
    };
    const FileCommand fileCommands[] = {
        {form.OpenSession1, "OpenSession1", &TFormMain::OpenSession1Click},
        {form.SaveSesion1, "SaveSesion1", &TFormMain::SaveSesion1Click},
        {form.SaveSessionAs1, "SaveSessionAs1", &TFormMain::SaveSessionAs1Click},
        {form.ImportMatrix1, "ImportMatrix1", &TFormMain::ImportMatrix1Click},
        {form.ExportMatrix1, "ExportMatrix1", &TFormMain::ExportMatrix1Click},
    };
    QMenu* file = addMenu(bar, form.File, "File");
    for (const FileCommand& command : fileCommands) {
        QAction* action = addItem(file, command.item, command.objectName);
        // The handler and both hooks are copied because the closure outlives fileCommands, which
        // is local to this function. The hooks are optional, hence the tests before each call.
        const auto run = [&form, &dispatcher, handler = command.handler,
                          after = commands.afterFileCommand, before = commands.beforeCommand] {
            if (before)
                before();
            dispatcher.run([&form, handler] { (form.*handler)(); }, Dispatcher::Cursor::Busy);
            if (after)
                after();
        };
        QObject::connect(action, &QAction::triggered, window, run);
        // An item without a key is still reachable from the menu, which is connected above; only
        // the QShortcut is left out.
        if (command.item.shortcut().empty()) {
            continue;
        }
        auto* shortcut = new QShortcut(keyOf(command.item), window);
        shortcut->setObjectName(action->objectName() + QStringLiteral("Shortcut"));
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, run);
    }
    // Only openRecent is moved out of commands; beforeCommand is copied, as Exit and the Edit
    // commands below need it too.
    addRecentSessions(file, [open = std::move(commands.openRecent),
                             before = commands.beforeCommand](const QByteArray& path) {
        if (before)
            before();
        open(path);
    });
    addItem(file, form.N1, "N1");
    QAction* exit = addItem(file, form.Exit1, "Exit1");
    QObject::connect(
        exit, &QAction::triggered, window,
        [&dispatcher, run = std::move(commands.exit), before = commands.beforeCommand] {
            if (before)
                before();
            dispatcher.run(run);
        });

    QMenu* edit = addMenu(bar, form.File1, "File1");
    // Brings the items' enabled states up to date just before the user sees them.
    QObject::connect(edit, &QMenu::aboutToShow, window,
                     [&form, &dispatcher] { dispatcher.run([&form] { form.File1Click(); }); });
    const auto editCommand = [window, &form, &dispatcher, before = commands.beforeCommand](
                                 QAction* action, MenuItem& item, void (TFormMain::*handler)()) {
        // The reference to item reaches the form's own MenuItem and not the parameter, so it stays
        // valid after editCommand returns.
        const auto run = [&form, &dispatcher, &item, handler, before] {
            if (before)
                before();
            dispatcher.run(
                [&form, &item, handler] {
                    // A key can arrive without the menu having been opened, when the item's state
                    // may be stale. File1Click therefore runs first, and the handler only if the
                    // item is then enabled and visible: a Paste1 left disabled earlier runs once
                    // File1Click enables it.
                    form.File1Click();
                    if (item.enabled() && item.visible())
                        (form.*handler)();
                },
                Dispatcher::Cursor::Busy);
        };
        QObject::connect(action, &QAction::triggered, window, run);
        auto* shortcut = new QShortcut(keyOf(item), window);
        shortcut->setObjectName(action->objectName() + QStringLiteral("Shortcut"));
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, run);
    };
    editCommand(addItem(edit, form.Undo1, "Undo1"), form.Undo1, &TFormMain::Undo1Click);
    addItem(edit, form.N3, "N3");
    editCommand(addItem(edit, form.Copy1, "Copy1"), form.Copy1, &TFormMain::Copy1Click);
    editCommand(addItem(edit, form.Paste1, "Paste1"), form.Paste1, &TFormMain::Paste1Click);
    editCommand(addItem(edit, form.CopyTable1, "CopyTable1"), form.CopyTable1,
                &TFormMain::CopyTable1Click);
    editCommand(addItem(edit, form.PasteTable1, "PasteTable1"), form.PasteTable1,
                &TFormMain::PasteTable1Click);

    QMenu* help = addMenu(bar, form.Help1, "Help1");
    QAction* contents = addItem(help, form.Contents1, "Contents1");
    // The help command is copied here because the key's connection below moves it away; the
    // reverse order would leave this action with a moved-from function.
    QObject::connect(contents, &QAction::triggered, window,
                     [&dispatcher, run = commands.help] { dispatcher.run(run); });
    // F1 also while the focus is in a field that takes other keys.
    auto* helpKey = new QShortcut(keyOf(form.Contents1), window);
    helpKey->setObjectName(QStringLiteral("Contents1Shortcut"));
    helpKey->setContext(Qt::WindowShortcut);
    QObject::connect(helpKey, &QShortcut::activated, window,
                     [&dispatcher, run = std::move(commands.help)] { dispatcher.run(run); });
    addItem(help, form.N2, "N2");
    QAction* about = addItem(help, form.About1, "About1");
    // As with the other Help entries, beforeCommand is not called and no busy cursor is asked for.
    QObject::connect(about, &QAction::triggered, window,
                     [&dispatcher, run = std::move(commands.about)] { dispatcher.run(run); });
}

} // namespace shell
