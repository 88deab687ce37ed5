// The help window of Help, Contents and F1: the user's guide, an HTML page of the program's
// resources, in a browser with working links. A window of its own beside the main window,
// not modal; Esc closes it.
#pragma once

#include "shell/scaling.h"

#include <QDialog>

namespace shell {

class HelpWindow final : public QDialog
{
    Q_OBJECT

public:
    static constexpr const char* kPage = "qrc:/tabulon/help/index.html";

    explicit HelpWindow(const Scaling& scaling, QWidget* parent = nullptr);
};

} // namespace shell
