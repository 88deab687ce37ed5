// TAboutBox: the program's name, version, rights notice and icon. Help, About makes a fresh one
// each time, shows it modally and deletes it; one more is made hidden at start-up.
#pragma once

#include "shell/scaling.h"

#include <QDialog>

namespace shell {

class TAboutBox final : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(const Scaling& scaling, QWidget* parent = nullptr);

    // Places the box in the centre of the screen its parent is on (else the primary screen).
    void centreOnScreen();
};

} // namespace shell
