/*
 * A top-level window filled edge to edge by one text browser, which loads kPage as the window is
 * built; layout and browser are children of the window and go with it.
 */
#include "shell/help_window.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

HelpWindow::HelpWindow(const Scaling& scaling, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tabulon Help"));
    setFont(scaling.font(13));
    resize(scaling.size(640, 560));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links leading outside are not handed to the desktop's browser.
    browser->setOpenExternalLinks(false);
    browser->setSource(QUrl(QString::fromLatin1(kPage)));
    layout->addWidget(browser);
}

} // namespace shell
