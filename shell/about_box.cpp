/*
 * Lays out the product texts and the picture at fixed design coordinates, each converted by the
 * Scaling object, with no layout manager to move things when a text grows. The constructor sets
 * the font and size of the box, fills a bevelled panel with labels and puts the OK button below
 * it. Parent ownership frees the widgets together with the box. Centring is a separate call, which
 * works from the size that the constructor has set.
 */
#include "shell/about_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <qdrawutil.h>

namespace shell {
namespace {

// A panel with a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect outer = rect();
        qDrawShadePanel(&painter, outer, palette(), true, 1);
        // Inset by one pixel on each side so that it does not paint over the outer bevel: in a
        // panel of 100 by 50 this frame is 98 by 48.
        qDrawShadePanel(&painter, outer.adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

// The parent owns the label. A label that the caller moves without giving it a size fits itself to
// its text when it is first shown.
QLabel* addLabel(QWidget* parent, const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

TAboutBox::TAboutBox(const Scaling& scaling, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFont(scaling.font(14));
    setFixedSize(scaling.size(386, 238));
    // A dialog border: no minimise, no maximise, no help button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(scaling.rect(10, 10, 367, 175));

    // Positions of the labels count from the panel's corner, not the box's: (10, 10) here is (20,
    // 20) in the box, before scaling.
    auto* icon = addLabel(panel, "ProgramIcon", QString());
    icon->setGeometry(scaling.rect(10, 10, 80, 70));
    icon->setPixmap(QPixmap(QStringLiteral(":/tabulon/tabulon-256.png")));
    // Stretches the picture to the label's rectangle; otherwise it would keep its own size and be
    // cut off.
    icon->setScaledContents(true);

    auto* name = addLabel(panel, "ProductName", QStringLiteral("Tabulon"));
    name->setFont(scaling.font(20, true));
    name->move(scaling.px(108), scaling.px(20));

    auto* version = addLabel(panel, "Version", QStringLiteral("Version 1.4"));
    version->move(scaling.px(108), scaling.px(49));

    auto* copyright =
        addLabel(panel, "Copyright", QStringLiteral("Copyright \u00A9 the Tabulon developers"));
    copyright->move(scaling.px(10), scaling.px(98));

    auto* comments = addLabel(panel, "Comments", QString());
    comments->setWordWrap(true);
    comments->move(scaling.px(10), scaling.px(128));

    auto* release = addLabel(panel, "Reliese",
                             QStringLiteral("Developed by the Tabulon project as a desktop "
                                            "calculator for matrices."));
    release->setWordWrap(true);
    release->setGeometry(scaling.rect(11, 124, 329, 32));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(scaling.rect(145, 198, 92, 30));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Leaves the box where it is when no screen is found. The available geometry excludes task bars:
// in a free area of 1920 by 1040 at the origin, a box of 386 by 238 goes to (767, 401).
void TAboutBox::centreOnScreen()
{
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

} // namespace shell
