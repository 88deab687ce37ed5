/*
 * Puts the View menu into the menu bar and ties its commands to the grid. The commands only ask
 * the grid to change; its cellWidthChanged signal then drives both the saving of the width and the
 * enabling of the commands, so a width changed by other means is handled the same way.
 * addStepsCommand finds the menu by the object name that buildViewMenu gives it, so buildViewMenu
 * has to run first.
 */
#include "shell/view_menu.h"

#include "shell/grid_view.h"
#include "shell/window_settings.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace shell {

void buildViewMenu(QMainWindow* window, GridView* grid)
{
    // Applied before the connection below is made, so that restoring the width does not write it
    // straight back to the settings.
    if (const std::optional<int> saved = savedCellWidth())
        grid->setCellWidth(*saved); // a width that is no step is ignored
    // The grid is sender and context alike, so the connection ends with it.
    QObject::connect(grid, &GridView::cellWidthChanged, grid,
                     [](int designWidth) { saveCellWidth(designWidth); });

    QMenuBar* bar = window->menuBar();
    auto* menu = new QMenu(QStringLiteral("View"), bar);
    menu->setObjectName(QStringLiteral("ViewMenu"));
    // Stays null when there is no Help menu; insertMenu then appends View at the end of the bar.
    QAction* before = nullptr;
    if (auto* help = bar->findChild<QMenu*>(QStringLiteral("Help1")))
        before = help->menuAction();
    bar->insertMenu(before, menu);

    const auto addCommand = [window, menu](const char* objectName, const QString& text,
                                           QList<QKeySequence> keys, auto command) {
        auto* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(objectName));
        action->setShortcuts(keys);
        // The keys work wherever the focus is in the window, the open cell editor included.
        action->setShortcutContext(Qt::WindowShortcut);
        // The menu owns the action; adding it to the window as well ties its shortcut to the
        // window itself and not just to the menu.
        window->addAction(action);
        QObject::connect(action, &QAction::triggered, window, command);
        return action;
    };
    // Ctrl+= is the same key as Ctrl++ on keyboards where "+" needs Shift.
    QAction* wider =
        addCommand("WiderColumns", QStringLiteral("Wider columns"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
                   [grid] { grid->widenCells(); });
    QAction* narrower =
        addCommand("NarrowerColumns", QStringLiteral("Narrower columns"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [grid] { grid->narrowCells(); });
    addCommand("StandardColumns", QStringLiteral("Standard column width"),
               {QKeySequence(Qt::CTRL | Qt::Key_0)}, [grid] { grid->resetCellWidth(); });

    // At the greatest width "Wider columns" is disabled, at the smallest "Narrower columns"; a
    // disabled action does not answer its keys either.
    const auto showLimits = [grid, wider, narrower] {
        wider->setEnabled(grid->cellWidth() < GridView::kMaxCellWidth);
        narrower->setEnabled(grid->cellWidth() > GridView::kMinCellWidth);
    };
    QObject::connect(grid, &GridView::cellWidthChanged, menu, showLimits);
    // The signal reports only later changes, so the first state is set by hand: the restored width
    // may already be at a limit.
    showLimits();
}

void addStepsCommand(QMainWindow* window, std::function<void()> open)
{
    // Null when buildViewMenu has not run for this window; the command is then left out and open
    // is dropped.
    auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"));
    if (!menu)
        return;
    menu->addSeparator();
    auto* action = menu->addAction(QStringLiteral("Steps..."));
    action->setObjectName(QStringLiteral("Steps1"));
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(QStringLiteral("The steps of Tri, Det, Inv, Solve or the reduced echelon "
                                      "form on the editor's matrix"));
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, window, std::move(open));
}

} // namespace shell
