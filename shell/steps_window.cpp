/*
 * Shows the step list of a StepsPanel and the matrix of the selected step, with controls to choose
 * the procedure, copy, save and put back. Control runs in a circle: a widget's signal calls the
 * panel through the dispatcher, and showModel, bound to the panel's viewChanged, brings the
 * widgets in line with the panel again. The panel thus holds the state, including whether the
 * window is open. showModel calls showSteps, which calls showMatrix once a document exists.
 * Signals that the refresh itself would raise are avoided or blocked, so that it does not call
 * back into the panel.
 */
#include "shell/steps_window.h"

#include "main/steps/notation.h"
#include "shell/view_hook.h"
#include "shell/window_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace shell {

using workspace::steps::DocumentStep;
using workspace::steps::Notation;
using workspace::steps::PivotRule;
using workspace::steps::Procedure;
using workspace::steps::StepsDocument;
using workspace::steps::StepsPanel;

namespace {

// Draws the bars of the matrix: a line before the augmented part, a double line before the
// control column.
class BarDelegate final : public QStyledItemDelegate
{
public:
    // At least one pixel wide, so that the bars do not vanish on a screen of low resolution.
    BarDelegate(QObject* parent, const Scaling& scaling)
        : QStyledItemDelegate(parent), m_width(std::max(1, scaling.px(2)))
    {
    }

    // Takes the column that gets one line and the column that gets two, each at its left edge; -1
    // stands for no such column.
    void setBars(int single, int doubled)
    {
        m_single = single;
        m_double = doubled;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int column = index.column();
        if (column != m_single && column != m_double) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The text keeps clear of the bar: the cell's background first, the text beside it.
        const QVariant background = index.data(Qt::BackgroundRole);
        // The base class paints only the narrowed rectangle below, so without this fill the strip
        // under the bars would stay unshaded in a changed row.
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
        QStyleOptionViewItem beside(option);
        beside.rect.adjust(barRoom(column), 0, 0, 0);
        QStyledItemDelegate::paint(painter, beside, index);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Text), m_width));
        // With a bar width of 2 and a cell starting at 100, the first line is at 101, the second
        // at 101 + 4 = 105, and the text's rectangle starts at 100 + 8 = 108.
        const int x = option.rect.left() + m_width / 2;
        painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
        if (column == m_double) {
            const int second = x + 2 * m_width;
            painter->drawLine(second, option.rect.top(), second, option.rect.bottom());
        }
        painter->restore();
    }

    // The columns are sized to their contents, so the hint must include the same room that paint
    // takes from the text; otherwise the longest number in a barred column would not fit.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int column = index.column();
        if (column == m_single || column == m_double)
            size.rwidth() += barRoom(column);
        return size;
    }

private:
    // The width the bars take at the cell's left, with a gap after them.
    int barRoom(int column) const { return (column == m_double ? 4 : 2) * m_width; }

    int m_width;
    int m_single = -1;
    int m_double = -1;
};

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// Returns the widget with its own type, so that it can be created, named and stored in one
// expression.
template <typename W> W* named(W* widget, const char* objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

} // namespace

// Builds the widgets, then connects them, then restores the window's place, and binds the panel
// last, because showModel uses nearly all the widgets made before it.
StepsWindow::StepsWindow(StepsPanel& panel, Dispatcher& dispatcher, const Scaling& scaling,
                         QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      m_panel(panel), m_dispatcher(dispatcher), m_scaling(scaling)
{
    setObjectName(QStringLiteral("StepsWindow"));
    setWindowTitle(QStringLiteral("Steps"));
    setFont(scaling.font(13));
    resize(scaling.size(1060, 640));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaling.px(8), scaling.px(8), scaling.px(8), scaling.px(8));
    layout->setSpacing(scaling.px(6));

    // The choices.
    auto* choices = new QHBoxLayout;
    // The letters after "&" in this window are P, I, C, R, O, S and E. A new one must differ from
    // them, since Qt treats a shared letter as ambiguous and does not press the button.
    auto* procedureLabel = new QLabel(QStringLiteral("&Procedure:"), this);
    m_procedure = named(new QComboBox(this), "ProcedureChoice");
    // The entries keep the order of procedures(), because the box's index is used to look up the
    // procedure there, and showModel turns the procedure back into an index the same way.
    for (const Procedure procedure : StepsPanel::procedures())
        m_procedure->addItem(text(workspace::steps::procedureName(procedure)));
    procedureLabel->setBuddy(m_procedure);
    auto* ruleLabel = new QLabel(QStringLiteral("P&ivot:"), this);
    m_rule = named(new QComboBox(this), "RuleChoice");
    // The names must come with the diagonal rule first: index 0 is read as Diagonal and any other
    // index as Partial, both in the handler below and in showModel.
    for (const std::string& name : StepsPanel::ruleNames())
        m_rule->addItem(text(name));
    ruleLabel->setBuddy(m_rule);
    m_control = named(new QCheckBox(QStringLiteral("With &control column"), this), "ControlColumn");
    auto* readEditor = named(new QPushButton(QStringLiteral("&Read editor"), this), "ReadEditor");
    readEditor->setToolTip(QStringLiteral("Show the steps of the editor's matrix as it is now"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed
    // elsewhere in the window would click one of them.
    readEditor->setAutoDefault(false);
    choices->addWidget(procedureLabel);
    choices->addWidget(m_procedure);
    choices->addSpacing(scaling.px(12));
    choices->addWidget(ruleLabel);
    choices->addWidget(m_rule);
    choices->addSpacing(scaling.px(12));
    choices->addWidget(m_control);
    choices->addStretch(1);
    choices->addWidget(readEditor);
    layout->addLayout(choices);

    m_heading = named(new QLabel(this), "StepsHeading");
    m_heading->setWordWrap(true);
    m_heading->setTextFormat(Qt::PlainText); // matrix names and texts as they are
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_heading);

    // The steps, or the message that says why there are none.
    m_pages = new QStackedWidget(this);
    auto* splitter = new QSplitter(Qt::Horizontal, m_pages);
    m_steps = named(new QListWidget(splitter), "StepList");
    m_steps->setAccessibleName(QStringLiteral("Steps"));
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_matrix = named(new QTableWidget(right), "StepMatrix");
    m_matrix->setAccessibleName(QStringLiteral("Matrix of the selected step"));
    m_matrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_matrix->setWordWrap(false);
    // Tab moves on to the Copy button instead of walking through the cells; the arrow keys still
    // do that.
    m_matrix->setTabKeyNavigation(false);
    // setItemDelegate takes no ownership, so the table is made the delegate's parent, which
    // deletes it.
    m_matrix->setItemDelegate(new BarDelegate(m_matrix, scaling));
    // The editor's type size: the numbers read as they do in the editor.
    m_matrix->setFont(scaling.font(17));
    m_matrix->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_matrix->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_result = named(new QLabel(right), "StepsResult");
    m_result->setWordWrap(true);
    m_result->setTextFormat(Qt::PlainText); // matrix names and texts as they are
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rightLayout->addWidget(m_matrix, 1);
    rightLayout->addWidget(m_result);
    splitter->addWidget(m_steps);
    splitter->addWidget(right);
    // Extra width is shared about 2 to 3 between list and matrix; the sizes below give the
    // starting widths in design pixels, 300 and 740 of the window's 1060.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({scaling.px(300), scaling.px(740)});
    m_message = named(new QLabel(m_pages), "StepsMessage");
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText); // matrix names and texts as they are
    m_message->setAlignment(Qt::AlignCenter);
    // The splitter has to be added first: showSteps reaches it as page 0.
    m_pages->addWidget(splitter);
    m_pages->addWidget(m_message);
    layout->addWidget(m_pages, 1);

    // The buttons.
    auto* buttons = new QHBoxLayout;
    m_copy = named(new QPushButton(QStringLiteral("C&opy"), this), "StepsCopy");
    m_copy->setToolTip(QStringLiteral("The steps to the clipboard, as text and as a web page"));
    m_save = named(new QPushButton(QStringLiteral("&Save..."), this), "StepsSave");
    m_save->setToolTip(
        QStringLiteral("The steps as a web page (.html) or a LaTeX document (.tex)"));
    m_put = named(new QPushButton(QStringLiteral("Put into &editor"), this), "StepsPut");
    m_put->setToolTip(QStringLiteral("The selected step's matrix into the editor (Undo takes it "
                                     "back)"));
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "StepsClose");
    for (QPushButton* button : {m_copy, m_save, m_put, close})
        button->setAutoDefault(false);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_put);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    setTabOrder(m_procedure, m_rule);
    setTabOrder(m_rule, m_control);
    setTabOrder(m_control, readEditor);
    setTabOrder(readEditor, m_steps);
    setTabOrder(m_steps, m_matrix);
    setTabOrder(m_matrix, m_copy);
    setTabOrder(m_copy, m_save);
    setTabOrder(m_save, m_put);
    setTabOrder(m_put, close);

    // activated comes only from the user's choice, unlike currentIndexChanged, so showModel can
    // set the index without calling the panel again.
    connect(m_procedure, &QComboBox::activated, this, [this](int index) {
        m_dispatcher.run(
            [this, index] { m_panel.setProcedure(StepsPanel::procedures().at(index)); },
            Dispatcher::Cursor::Busy);
    });
    connect(m_rule, &QComboBox::activated, this, [this](int index) {
        m_dispatcher.run(
            [this, index] {
                m_panel.setRule(index == 0 ? PivotRule::Diagonal : PivotRule::Partial);
            },
            Dispatcher::Cursor::Busy);
    });
    // clicked rather than toggled, for the same reason: setChecked in showModel does not emit it.
    connect(m_control, &QCheckBox::clicked, this, [this](bool checked) {
        m_dispatcher.run([this, checked] { m_panel.setControl(checked); },
                         Dispatcher::Cursor::Busy);
    });
    connect(readEditor, &QPushButton::clicked, this, [this] {
        m_dispatcher.run([this] { m_panel.openFromEditor(); }, Dispatcher::Cursor::Busy);
    });
    // This signal also comes from changes made by code, and gives -1 when no row is current.
    // Besides the blockers in showSteps, the test here drops such a row and one the panel has
    // selected already.
    connect(m_steps, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_panel.selected())
            m_dispatcher.run([this, row] { m_panel.select(row); });
    });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { m_dispatcher.run([this] { m_panel.copy(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_dispatcher.run([this] { m_panel.save(); }, Dispatcher::Cursor::Busy);
        takeBackActivation();
    });
    connect(m_put, &QPushButton::clicked, this, [this] {
        m_dispatcher.run([this] { m_panel.putIntoEditor(); }, Dispatcher::Cursor::Busy);
    });
    connect(close, &QPushButton::clicked, this, &StepsWindow::reject);
    // Ctrl+C copies the steps wherever the focus is in this window.
    auto* copyKey = new QShortcut(QKeySequence::Copy, this);
    connect(copyKey, &QShortcut::activated, this,
            [this] { m_dispatcher.run([this] { m_panel.copy(); }); });

    // Where the user left it at the last start, else the default size, centred.
    restoreStepsWindowPlace(this);

    bindView(m_panel.viewChanged, this, [this] { showModel(); });
}

// When QDialog's own destructor hides the window, this class's part is gone and its hideEvent is
// no longer reached, so an open window has to be saved here.
StepsWindow::~StepsWindow()
{
    // Left open when the program ends: its place now is the one to keep.
    if (isVisible())
        saveStepsWindowPlace(this);
}

// A hide the program asked for is not spontaneous. It keeps the geometry twice: in m_place for the
// next opening in this run, and through saveStepsWindowPlace for a later start.
void StepsWindow::hideEvent(QHideEvent* event)
{
    // A minimised window is hidden by the desktop, not closed: its place is kept as it was.
    if (!event->spontaneous()) {
        m_place = saveGeometry();
        saveStepsWindowPlace(this);
    }
    QDialog::hideEvent(event);
}

// QDialog sends Esc and the title bar's close button here too, besides the Close button. The base
// class is not called: the panel is told to close, and showModel hides the window once the panel
// is no longer visible.
void StepsWindow::reject()
{
    m_dispatcher.run([this] { m_panel.close(); });
}

// Copies the panel's state into the widgets and writes nothing back, so it can run after any
// change, however small.
void StepsWindow::showModel()
{
    const auto& procedures = StepsPanel::procedures();
    const auto at = std::find(procedures.begin(), procedures.end(), m_panel.procedure());
    m_procedure->setCurrentIndex(static_cast<int>(at - procedures.begin()));
    m_rule->setCurrentIndex(m_panel.rule() == PivotRule::Diagonal ? 0 : 1);
    m_rule->setEnabled(m_panel.ruleChoosable());
    m_control->setChecked(m_panel.control());
    showSteps();
    // The contents are filled in before this point, so a window that opens does not first show the
    // steps of an earlier matrix.
    if (m_panel.visible() && !isVisible()) {
        // m_place is empty until the window has been hidden once; the first opening keeps the
        // place the constructor restored.
        if (!m_place.isEmpty())
            restoreGeometry(m_place);
        show();
        raise();
        activateWindow();
        // With the focus in the list, the arrow keys walk through the steps at once.
        m_steps->setFocus();
    } else if (m_panel.visible()) {
        // A window already open is raised but not activated, and its place and focus stay as they
        // are.
        raise();
    } else if (!m_panel.visible() && isVisible()) {
        hide();
    }
}

void StepsWindow::showSteps()
{
    const StepsDocument* document = m_panel.document();
    m_copy->setEnabled(document != nullptr);
    m_save->setEnabled(document != nullptr);
    m_put->setEnabled(document != nullptr);
    // Without a document there is nothing to copy, save or put back: the buttons are off, the
    // panel's message takes the page, and showMatrix, which needs a document, is not reached.
    if (!document) {
        m_heading->clear();
        m_message->setText(text(m_panel.message()));
        m_pages->setCurrentWidget(m_message);
        m_shownRevision = m_panel.revision();
        return;
    }
    m_heading->setText(text(m_panel.heading()));
    m_pages->setCurrentIndex(0);
    // The list and the result are rebuilt only for a new revision. Selecting another step of the
    // same document moves the current row and redraws the matrix, and the list keeps its items.
    if (m_shownRevision != m_panel.revision()) {
        m_shownRevision = m_panel.revision();
        // Clearing and filling the list changes its current row, which would otherwise reach the
        // panel as a selection by the user.
        const QSignalBlocker quiet(m_steps);
        m_steps->clear();
        for (const std::string& caption : m_panel.stepCaptions())
            m_steps->addItem(text(caption));
        std::string result;
        if (document->determinant)
            result = workspace::steps::determinantIn(*document->determinant, Notation::Plain);
        // The determinant and the ending are both optional; a line break is put between them only
        // if both are there, so an ending alone starts on the first line.
        if (!document->ending.empty())
            result += (result.empty() ? "" : "\n") + document->ending;
        m_result->setText(text(result));
    }
    {
        // The row comes from the panel, so its signal is blocked here as well.
        const QSignalBlocker quiet(m_steps);
        m_steps->setCurrentRow(m_panel.selected());
    }
    showMatrix();
}

// The file dialog and the error box belong to the main window, and closing them activates it;
// the user who saved from here goes on here.
void StepsWindow::takeBackActivation()
{
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

// Needs a document, which showSteps has checked. The table is rebuilt from scratch for the
// selected step, and it owns the items given to it.
void StepsWindow::showMatrix()
{
    const StepsDocument& d = *m_panel.document();
    const int selected = m_panel.selected();
    // With no step selected, or an index past the last step, the table is left as it was.
    if (selected < 0 || selected >= static_cast<int>(d.steps.size()))
        return;
    const DocumentStep& step = d.steps[static_cast<std::size_t>(selected)];
    const int width = d.width();
    // The control column brings a second one for its check mark: 3 columns, 1 augmented column and
    // control give a width of 4 and 6 table columns.
    const int columns = width + (d.control ? 2 : 0);
    m_matrix->clear();
    m_matrix->setRowCount(d.rows);
    m_matrix->setColumnCount(columns);
    QStringList headers;
    // Numbering starts again at the augmented part: with 3 columns and a width of 4 the headers
    // read 1, 2, 3, 1.
    for (int j = 0; j < width; ++j)
        headers << QString::number(j < d.columns ? j + 1 : j - d.columns + 1);
    if (d.control)
        headers << QStringLiteral("Control") << QString();
    m_matrix->setHorizontalHeaderLabels(headers);
    // The constructor installed a BarDelegate, so the cast holds. For 3 columns, 1 augmented
    // column and control the single line goes before column index 3 and the double line before
    // index 4; a missing part passes -1.
    static_cast<BarDelegate*>(m_matrix->itemDelegate())
        ->setBars(d.augmented > 0 ? d.columns : -1, d.control ? width : -1);
    // Room for the widest label, bold: "→ R12".
    QFont bold = m_matrix->font();
    bold.setBold(true);
    // Measured with the last row's number and the arrow even if that row is unchanged, so that the
    // header does not grow and shrink from step to step as the arrows move.
    m_matrix->verticalHeader()->setMinimumWidth(
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("→ R%1").arg(d.rows)) +
        m_scaling.px(12));
    // Derived from the palette's highlight, so the shade of changed rows follows the desktop's
    // colours.
    const QColor shade = palette().color(QPalette::Highlight).lighter(190);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int i = 0; i < d.rows; ++i) {
        // The step's changed and rows need an entry for each of the document's rows, and its
        // control and checks too when the control column is on; the indexing does not check this.
        const bool changed = step.changed[static_cast<std::size_t>(i)];
        auto* header = new QTableWidgetItem(
            (changed ? QStringLiteral("→ R%1") : QStringLiteral("R%1")).arg(i + 1));
        QFont font = header->font();
        font.setBold(changed);
        header->setFont(font);
        m_matrix->setVerticalHeaderItem(i, header);
        // Captures by reference the row's number and changed flag, so it is valid only within this
        // pass of the loop.
        const auto place = [&](int column, const QString& value, Qt::Alignment alignment) {
            auto* item = new QTableWidgetItem(value);
            item->setTextAlignment(alignment);
            item->setToolTip(value);
            if (changed)
                item->setBackground(shade);
            m_matrix->setItem(i, column, item);
        };
        const auto& row = step.rows[static_cast<std::size_t>(i)];
        for (int j = 0; j < width; ++j)
            place(j, text(row[static_cast<std::size_t>(j)].plain()), right);
        if (d.control) {
            // A check that fails shows its difference beside the cross, so that the reader sees by
            // how much the row is off.
            const auto& check = step.checks[static_cast<std::size_t>(i)];
            place(width, text(step.control[static_cast<std::size_t>(i)].plain()), right);
            place(width + 1,
                  check.holds ? QStringLiteral("✓")
                              : QStringLiteral("✗ %1").arg(text(check.difference.plain())),
                  Qt::AlignLeft | Qt::AlignVCenter);
            // The item exists because place has just set it; the colour repeats what the mark
            // says.
            m_matrix->item(i, width + 1)
                ->setForeground(check.holds ? QColor(0, 110, 0) : QColor(170, 0, 0));
        }
    }
}

} // namespace shell
