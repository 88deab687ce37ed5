#include "shell/function_call.h"

#include "shell/combo_binding.h"
#include "shell/plain_text.h"
#include "shell/view_hook.h"
#include "shell/window_settings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace shell {

TFormFunctionCall::TFormFunctionCall(const Scaling& scaling, workspace::TFormMain& form,
                                     Dispatcher& dispatcher, QWidget* parent)
    : QDialog(parent), m_scaling(scaling), m_form(form), m_dispatcher(dispatcher)
{
    setObjectName(QStringLiteral("FormFunctionCall"));
    setFont(scaling.font(13));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaling.px(8), scaling.px(8), scaling.px(8), scaling.px(8));
    layout->setSpacing(scaling.px(6));

    auto* description = new QLabel(QStringLiteral("Description:"), this);
    description->setObjectName(QStringLiteral("LabelDescription"));
    layout->addWidget(description);
    m_description = new QTextEdit(this);
    m_description->setObjectName(QStringLiteral("REDescription"));
    m_description->setReadOnly(true);
    m_description->setTabChangesFocus(true);
    description->setBuddy(m_description);
    layout->addWidget(m_description, 2);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(scaling.px(8));
    auto* inputColumn = new QVBoxLayout;
    auto* input = new QLabel(QStringLiteral("Input:"), this);
    input->setObjectName(QStringLiteral("LabelInput"));
    inputColumn->addWidget(input);
    m_inputs = new QScrollArea(this);
    m_inputs->setObjectName(QStringLiteral("SBInput"));
    m_inputs->setWidgetResizable(true);
    m_inputs->setFocusPolicy(Qt::NoFocus);
    // The rows take the panel's width (their drop-downs shrink to it): a sideways scroll
    // would hide the drop-downs' arrows.
    m_inputs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    inputColumn->addWidget(m_inputs, 1);
    columns->addLayout(inputColumn, 2);

    auto* outputColumn = new QVBoxLayout;
    auto* output = new QLabel(QStringLiteral("Output:"), this);
    output->setObjectName(QStringLiteral("LabelOutput"));
    outputColumn->addWidget(output);
    m_outputs = new QTableWidget(1, 2, this);
    m_outputs->setObjectName(QStringLiteral("SGOutput"));
    m_outputs->horizontalHeader()->hide();
    m_outputs->verticalHeader()->hide();
    // The names as wide as the longest, the numbers in the rest: both whole at the default
    // size, the numbers' tool tips whole at any size.
    m_outputs->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_outputs->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_outputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outputs->setTabKeyNavigation(false);
    m_outputs->setWordWrap(false);
    outputColumn->addWidget(m_outputs, 1);
    columns->addLayout(outputColumn, 3);
    layout->addLayout(columns, 3);

    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setMinimumSize(scaling.size(75, 25));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_dispatcher.run([this] { m_form.FunctionCallOKClick(); }, Dispatcher::Cursor::Busy);
        // The dialog, still waiting for corrected inputs after an error, stays on top.
        if (isVisible()) {
            raise();
            activateWindow();
        }
    });
    buttons->addWidget(m_ok);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setMinimumSize(scaling.size(75, 25));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &TFormFunctionCall::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    setMinimumSize(scaling.size(360, 320));
    resize(savedFunctionDialogSize().value_or(scaling.size(kDefaultWidth, kDefaultHeight)));

    bindView(m_form.FormFunctionCall.viewChanged, this, [this] { showModel(); });
}

void TFormFunctionCall::setOwnerWindow(QWidget* owner)
{
    m_owner = owner;
}

void TFormFunctionCall::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitNotes();
}

void TFormFunctionCall::hideEvent(QHideEvent* event)
{
    saveFunctionDialogSize(size());
    QDialog::hideEvent(event);
}

void TFormFunctionCall::fitNotes()
{
    for (int row = 0; row < m_outputs->rowCount(); ++row) {
        if (auto* label = qobject_cast<QLabel*>(m_outputs->cellWidget(row, 0)))
            m_outputs->setRowHeight(row, label->heightForWidth(m_outputs->viewport()->width()) +
                                             m_scaling.px(4));
    }
}

void TFormFunctionCall::attachSteps(workspace::steps::StepsPanel& steps)
{
    m_stepsPanel = &steps;
    m_steps = new QPushButton(QStringLiteral("&Steps"), this);
    m_steps->setObjectName(QStringLiteral("BtnSteps"));
    m_steps->setMinimumSize(m_scaling.size(75, 25));
    m_steps->setAutoDefault(false);
    m_buttons->insertWidget(0, m_steps);
    m_steps->setToolTip(QStringLiteral("The steps of this function's elimination, with the "
                                       "control column"));
    setTabOrder(m_outputs, m_steps);
    setTabOrder(m_steps, m_ok);
    connect(m_steps, &QPushButton::clicked, this, [this] {
        m_dispatcher.run([this] { m_stepsPanel->openFromFunctionDialog(); },
                         Dispatcher::Cursor::Busy);
    });
    showModel();
}

// Escape and the title bar's close button arrive here too, since QDialog calls reject() for both.
// The base method is deliberately not called: it would hide the window while the model still
// counts as visible. The dialog goes when the model says so, through showModel.
void TFormFunctionCall::reject()
{
    m_dispatcher.run([this] { m_form.FunctionCallCancelClick(); });
}

void TFormFunctionCall::showModel()
{
    const workspace::FunctionDialog& model = m_form.FormFunctionCall;
    setWindowTitle(QString::fromStdString(model.caption()));
    m_description->setPlainText(QString::fromStdString(model.description()));
    if (model.openings() != m_shownOpenings) {
        m_shownOpenings = model.openings();
        buildInputs();
    }
    const auto& rows = model.outputs();
    // No row left over from the last run: its items, spans and note widgets go.
    m_outputs->clearSpans();
    m_outputs->setRowCount(0);
    m_outputs->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& [name, value, note] = rows[static_cast<std::size_t>(row)];
        if (note) {
            // A sentence needs the grid's width and a few lines.
            auto* label = new QLabel(QString::fromStdString(value));
            label->setTextFormat(Qt::PlainText); // it may name a stored matrix
            label->setObjectName(QStringLiteral("OutputNote%1").arg(row));
            label->setWordWrap(true);
            label->setContentsMargins(m_scaling.px(3), 0, m_scaling.px(3), 0);
            m_outputs->setSpan(row, 0, 1, 2);
            m_outputs->setCellWidget(row, 0, label);
            continue;
        }
        m_outputs->setRowHeight(row, m_outputs->verticalHeader()->defaultSectionSize());
        // The texts may be wider than the designed columns: the tool tip shows them whole.
        for (const auto& [col, text] : {std::pair{0, name}, std::pair{1, value}}) {
            auto* item = new QTableWidgetItem(QString::fromStdString(text));
            item->setToolTip(plainToolTip(item->text()));
            m_outputs->setItem(row, col, item);
        }
    }
    fitNotes();
    m_ok->setText(QString::fromStdString(model.okCaption()));
    if (m_steps)
        m_steps->setVisible(m_stepsPanel->functionHasSteps());
    if (model.visible() && !isVisible()) {
        // Over the window it was called from, not wherever the desktop puts new windows.
        if (m_owner != nullptr) {
            placeOverOwner();
        }
        show();
        raise();
        activateWindow();
        if (auto* first = m_inputs->findChild<QWidget*>(QStringLiteral("Input0")))
            first->setFocus();
        else
            m_ok->setFocus();
    } else if (!model.visible() && isVisible()) {
        hide();
    }
}

// Centred over the owner, but cut to its screen and kept on it: a size kept from a larger
// screen, or an owner at the screen's edge, would put OK and Cancel out of reach.
void TFormFunctionCall::placeOverOwner()
{
    const QScreen* screen = m_owner->screen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
    // The desktop draws the frame only once the dialog is shown: until then the owner's frame
    // stands for it.
    QSize frame = frameGeometry().size() - size();
    if (frame.isNull()) {
        frame = m_owner->frameGeometry().size() - m_owner->size();
    }
    if (available.isValid()) {
        const QSize room = available.size() - frame;
        if (size().width() > room.width() || size().height() > room.height()) {
            resize(size().boundedTo(room).expandedTo(minimumSize()));
        }
    }
    QRect place(QPoint(), size() + frame);
    place.moveCenter(m_owner->frameGeometry().center());
    if (available.isValid()) {
        place.moveLeft(std::max(available.left(),
                                std::min(place.left(), available.right() + 1 - place.width())));
        place.moveTop(std::max(available.top(),
                               std::min(place.top(), available.bottom() + 1 - place.height())));
    }
    move(place.topLeft());
}

// One row per input; each widget reports the user's input by the row's index, since the rows
// themselves are replaced at the next opening.
void TFormFunctionCall::buildInputs()
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("InputRows"));
    auto* layout = new QFormLayout(rows);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setContentsMargins(m_scaling.px(4), m_scaling.px(4), m_scaling.px(4), m_scaling.px(4));
    workspace::FunctionDialog& model = m_form.FormFunctionCall;
    std::vector<QWidget*> fields;
    for (int i = 0; i < model.inputCount(); ++i) {
        const workspace::FunctionDialog::InputRow& row = model.input(i);
        QWidget* field = nullptr;
        const QString name = QStringLiteral("Input%1").arg(i);
        if (row.kind == workspace::InputKind::Matrix) {
            auto* box = new QComboBox(rows);
            // A long stored name is cut in the box, not its arrow pushed out of the panel.
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(6);
            box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            showComboBox(box, row.choice);
            connectComboBox(box, m_dispatcher, [this, i](int index) {
                m_form.FormFunctionCall.input(i).choice.setItemIndex(index);
            });
            field = box;
        } else {
            auto* edit = new QLineEdit(QString::fromStdString(row.number.text()), rows);
            connect(edit, &QLineEdit::textEdited, edit, [this, i](const QString& text) {
                m_dispatcher.run([this, i, value = text.toStdString()] {
                    m_form.FormFunctionCall.input(i).number.setText(value);
                });
            });
            field = edit;
        }
        field->setObjectName(name);
        auto* label = new QLabel(QString::fromStdString(row.label), rows);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(field);
        layout->addRow(label, field);
        fields.push_back(field);
    }
    m_inputs->setWidget(rows); // deletes the previous rows
    // Description, the inputs from the top, the output grid, OK, Cancel.
    QWidget* previous = m_description;
    for (QWidget* field : fields) {
        setTabOrder(previous, field);
        previous = field;
    }
    setTabOrder(previous, m_outputs);
}

} // namespace shell
