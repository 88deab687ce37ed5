// TFormFunctionCall: the form laid out for a function's description, inputs and outputs. It is
// created hidden at start-up; nothing shows, fills or reads it.
#pragma once

#include "shell/scaling.h"

#include <QDialog>

namespace shell {

class TFormFunctionCall final : public QDialog
{
    Q_OBJECT

public:
    explicit TFormFunctionCall(const Scaling& scaling, QWidget* parent = nullptr);
};

} // namespace shell
