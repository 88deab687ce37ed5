/*
 * Ties the status bar's labels and a table view to one StatusBar model. Data runs one way: the
 * view's signals make followCurrentCell write the model's cell part, and the refresh bound to the
 * model's viewChanged copies each part's text into its label. Nothing is read back from the labels
 * except to see whether a text differs.
 */
#include "shell/status_binding.h"

#include "shell/eliding_label.h"
#include "shell/plain_text.h"
#include "shell/view_hook.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

#include <array>

namespace shell {

using Part = workspace::StatusBar::Part;

void bindStatusBar(QStatusBar* bar, workspace::StatusBar& model)
{
    struct Shown
    {
        Part part;
        const char* objectName;
        const char* accessibleName;
        int stretch;
    };
    // The stretches share the bar's width as 2:3:4, so 900 free pixels give about 200, 300 and
    // 400.
    static constexpr std::array<Shown, workspace::StatusBar::kPartCount> kParts{{
        {Part::Pending, "StatusPending", "Pending operation", 2},
        {Part::Cell, "StatusCell", "Current cell", 3},
        {Part::Note, "StatusNote", "Last command", 4},
    }};
    std::array<ElidingLabel*, kParts.size()> labels{};
    for (std::size_t i = 0; i < kParts.size(); ++i) {
        auto* label = new ElidingLabel(bar);
        label->setObjectName(QString::fromLatin1(kParts[i].objectName));
        label->setAccessibleName(QString::fromLatin1(kParts[i].accessibleName));
        // A long text is elided in its middle instead of widening the window; its tool tip has
        // it whole.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setTextFormat(Qt::PlainText);
        bar->addWidget(label, kParts[i].stretch);
        labels[i] = label;
    }
    // The designed bar is as tall as its font: room for the descenders, which it would cut.
    const int needed = QFontMetrics(bar->font()).height() + 6;
    // The height is only ever raised: a bar that may already grow to the needed height keeps its
    // own limits.
    if (bar->maximumHeight() < needed)
        bar->setFixedHeight(needed);
    // The label pointers are captured by value because the handler outlives this function; the
    // model is held by reference and must outlive the bar's use of it.
    bindView(model.viewChanged, bar, [labels, &model] {
        for (std::size_t i = 0; i < kParts.size(); ++i) {
            const QString text = QString::fromStdString(model.text(kParts[i].part));
            if (labels[i]->text() != text) {
                labels[i]->setText(text);
                labels[i]->setToolTip(plainToolTip(text));
            }
        }
    });
}

// The view needs its model set before this call, since both connections are made to the selection
// model and item model it has now. The grid and the status model are captured by reference and
// must live as long as the view.
void followCurrentCell(QAbstractItemView* view, const workspace::StringGrid& grid,
                       workspace::StatusBar& model,
                       std::function<std::string(std::string_view)> describe)
{
    const auto show = [view, &grid, &model, describe = std::move(describe)] {
        const QModelIndex current = view->currentIndex();
        if (!current.isValid()) {
            model.clear(Part::Cell);
            return;
        }
        const std::string_view text = grid.cell(current.column(), current.row());
        // Without a describe function, or for an empty cell, the text is used as it stands.
        const std::string described =
            describe && !text.empty() ? describe(text) : std::string(text);
        model.setText(Part::Cell,
                      workspace::cellStatusText(current.column(), current.row(), described));
    };
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, show);
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged, view,
                     [view, show](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         const QModelIndex current = view->currentIndex();
                         // Only a change that covers the current cell counts: with rows 2 to 4 of
                         // column 1 changed, current cell row 3, column 1 is shown again, but row
                         // 3, column 2 is not.
                         if (current.row() >= topLeft.row() && current.row() <= bottomRight.row() &&
                             current.column() >= topLeft.column() &&
                             current.column() <= bottomRight.column())
                             show();
                     });
    // Neither signal reports the cell that is current already, so the part is filled once here.
    show();
}

} // namespace shell
