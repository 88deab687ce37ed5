#include "shell/function_call.h"

#include "shell/combo_binding.h"
#include "shell/plain_text.h"
#include "shell/view_hook.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>

#include <vector>

namespace shell {

TFormFunctionCall::TFormFunctionCall(const Scaling& scaling, workspace::TFormMain& form,
                                     Dispatcher& dispatcher, QWidget* parent)
    : QDialog(parent), m_scaling(scaling), m_form(form), m_dispatcher(dispatcher)
{
    setObjectName(QStringLiteral("FormFunctionCall"));
    setFont(scaling.font(13));
    setFixedSize(scaling.size(370, 352));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    move(scaling.px(461), scaling.px(308));

    auto* description = new QLabel(QStringLiteral("Description:"), this);
    description->setObjectName(QStringLiteral("LabelDescription"));
    description->move(scaling.px(8), scaling.px(8));
    m_description = new QTextEdit(this);
    m_description->setObjectName(QStringLiteral("REDescription"));
    m_description->setReadOnly(true);
    m_description->setTabChangesFocus(true);
    m_description->setGeometry(scaling.rect(8, 32, 353, 113));
    description->setBuddy(m_description);

    auto* input = new QLabel(QStringLiteral("Input:"), this);
    input->setObjectName(QStringLiteral("LabelInput"));
    input->move(scaling.px(8), scaling.px(160));
    m_inputs = new QScrollArea(this);
    m_inputs->setObjectName(QStringLiteral("SBInput"));
    m_inputs->setGeometry(scaling.rect(8, 184, 169, 121));
    m_inputs->setWidgetResizable(true);
    m_inputs->setFocusPolicy(Qt::NoFocus);

    auto* output = new QLabel(QStringLiteral("Output:"), this);
    output->setObjectName(QStringLiteral("LabelOutput"));
    output->move(scaling.px(184), scaling.px(160));
    m_outputs = new QTableWidget(1, 2, this);
    m_outputs->setObjectName(QStringLiteral("SGOutput"));
    m_outputs->setGeometry(scaling.rect(184, 184, 177, 121));
    m_outputs->horizontalHeader()->hide();
    m_outputs->verticalHeader()->hide();
    m_outputs->horizontalHeader()->setDefaultSectionSize(scaling.px(86));
    m_outputs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outputs->setTabKeyNavigation(false);
    // A long number is cut at the cell's end (its tool tip shows it whole), not broken at its
    // decimal point.
    m_outputs->setWordWrap(false);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setGeometry(scaling.rect(200, 320, 75, 25));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_dispatcher.run([this] { m_form.FunctionCallOKClick(); }, Dispatcher::Cursor::Busy);
        // An error box belongs to the main window, which the desktop may have raised over
        // this dialog; the dialog, still waiting for corrected inputs, comes back on top.
        if (isVisible()) {
            raise();
            activateWindow();
        }
    });
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(scaling.rect(288, 320, 75, 25));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &TFormFunctionCall::reject);

    bindView(m_form.FormFunctionCall.viewChanged, this, [this] { showModel(); });
}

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
            m_outputs->setRowHeight(row, label->heightForWidth(m_outputs->viewport()->width()) +
                                             m_scaling.px(4));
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
    m_ok->setText(QString::fromStdString(model.okCaption()));
    if (model.visible() && !isVisible()) {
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

// One row per input; each widget reports the user's input by the row's index, since the rows
// themselves are replaced at the next opening.
void TFormFunctionCall::buildInputs()
{
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("InputRows"));
    auto* layout = new QFormLayout(rows);
    layout->setContentsMargins(m_scaling.px(4), m_scaling.px(4), m_scaling.px(4), m_scaling.px(4));
    workspace::FunctionDialog& model = m_form.FormFunctionCall;
    std::vector<QWidget*> fields;
    for (int i = 0; i < model.inputCount(); ++i) {
        const workspace::FunctionDialog::InputRow& row = model.input(i);
        QWidget* field = nullptr;
        const QString name = QStringLiteral("Input%1").arg(i);
        if (row.kind == workspace::InputKind::Matrix) {
            auto* box = new QComboBox(rows);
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
