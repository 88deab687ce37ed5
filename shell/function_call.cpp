#include "shell/function_call.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>

namespace shell {

TFormFunctionCall::TFormFunctionCall(const Scaling& scaling, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormFunctionCall"));
    setWindowTitle(QStringLiteral("Function Name"));
    setFont(scaling.font(13));
    setFixedSize(scaling.size(370, 352));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    move(scaling.px(461), scaling.px(308));

    auto* description = new QLabel(QStringLiteral("Description:"), this);
    description->setObjectName(QStringLiteral("LabelDescription"));
    description->move(scaling.px(8), scaling.px(8));
    auto* descriptionText = new QTextEdit(this);
    descriptionText->setObjectName(QStringLiteral("REDescription"));
    descriptionText->setReadOnly(true);
    descriptionText->setGeometry(scaling.rect(8, 32, 353, 113));

    auto* input = new QLabel(QStringLiteral("Input:"), this);
    input->setObjectName(QStringLiteral("LabelInput"));
    input->move(scaling.px(8), scaling.px(160));
    auto* inputArea = new QScrollArea(this);
    inputArea->setObjectName(QStringLiteral("SBInput"));
    inputArea->setGeometry(scaling.rect(8, 184, 169, 121));

    auto* output = new QLabel(QStringLiteral("Output:"), this);
    output->setObjectName(QStringLiteral("LabelOutput"));
    output->move(scaling.px(184), scaling.px(160));
    auto* outputGrid = new QTableWidget(1, 2, this);
    outputGrid->setObjectName(QStringLiteral("SGOutput"));
    outputGrid->setGeometry(scaling.rect(184, 184, 177, 121));
    outputGrid->horizontalHeader()->hide();
    outputGrid->verticalHeader()->hide();
    outputGrid->horizontalHeader()->setDefaultSectionSize(scaling.px(86));

    // Laid out for later use; neither button has a result or a handler.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(scaling.rect(200, 320, 75, 25));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(scaling.rect(288, 320, 75, 25));
    cancel->setAutoDefault(false);
}

} // namespace shell
