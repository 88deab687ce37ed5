/*
 * One constant table drives the keypad. Its rows name members of TFormMain rather than objects, so
 * the table needs no form until buildKeypad applies them to the one it is given. A single caption
 * font is fitted first, from the captions the models hold at that moment; one loop then creates,
 * places, colours and binds the buttons. Pressing a key clears the status bar's note and then runs
 * the key's handler on the form.
 */
#include "shell/keypad.h"

#include "shell/control_binding.h"

#include <QColor>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace shell {
namespace {

using workspace::TFormMain;

enum class KeyColour
{
    Normal,
    Operator, // red: + - * / =
    Command   // blue: the matrix commands
};

// x, y and height are design pixels within the group and are scaled only when the button is
// placed. The width is not stored, because every key is kKeyWidth wide.
struct Key
{
    const char* objectName;
    workspace::Button TFormMain::*model;
    void (TFormMain::*handler)();
    int x;
    int y;
    int height;
    KeyColour colour;
    const char* accessibleName; // the captions "/" or "Tran" say little to a screen reader
};

constexpr int kKeyWidth = 49;
constexpr int kKeyHeight = 49;
// Spans two rows and the gap between them: the key at y 304 must end level with the row at 360,
// and 360 + 49 - 304 = 105.
constexpr int kTallKeyHeight = 105;
constexpr int kCaptionHeight = 17;

// The array size must equal the number of rows: a row too few would leave null member pointers,
// which buildKeypad would apply to the form. The order is that of creation, which Qt also takes as
// the default Tab order.
constexpr std::array<Key, 14> kKeys{{
    {"BtnE", &TFormMain::BtnE, &TFormMain::BtnEClick, 16, 128, kKeyHeight, KeyColour::Normal,
     "Identity matrix"},
    {"BtnRndInt", &TFormMain::BtnRndInt, &TFormMain::BtnRndIntClick, 88, 128, kKeyHeight,
     KeyColour::Normal, "Random integers"},
    {"BtnRndFloat", &TFormMain::BtnRndFloat, &TFormMain::BtnRndFloatClick, 144, 128, kKeyHeight,
     KeyColour::Normal, "Random fractions"},
    {"BtnDiv", &TFormMain::BtnDiv, &TFormMain::BtnDivClick, 16, 192, kKeyHeight,
     KeyColour::Operator, "Divide"},
    {"BtnTran", &TFormMain::BtnTran, &TFormMain::BtnTranClick, 88, 192, kKeyHeight,
     KeyColour::Command, "Transpose"},
    {"BtnInv", &TFormMain::BtnInv, &TFormMain::BtnInvClick, 144, 192, kKeyHeight,
     KeyColour::Command, "Inverse"},
    {"BtnMult", &TFormMain::BtnMult, &TFormMain::BtnMultClick, 16, 248, kKeyHeight,
     KeyColour::Operator, "Multiply"},
    {"BtnCtrl", &TFormMain::BtnCtrl, &TFormMain::BtnCtrlClick, 88, 248, kKeyHeight,
     KeyColour::Command, "Control column"},
    {"BtnLU", &TFormMain::BtnLU, &TFormMain::BtnLUClick, 144, 248, kKeyHeight, KeyColour::Command,
     "LU decomposition"},
    {"BtnMin", &TFormMain::BtnMin, &TFormMain::BtnMinClick, 16, 304, kKeyHeight,
     KeyColour::Operator, "Subtract"},
    {"BtnTri", &TFormMain::BtnTri, &TFormMain::BtnTriClick, 88, 304, kKeyHeight, KeyColour::Command,
     "Triangular form"},
    {"BtnIs", &TFormMain::BtnIs, &TFormMain::BtnIsClick, 144, 304, kTallKeyHeight,
     KeyColour::Operator, "Equals"},
    {"BitBtn3", &TFormMain::BitBtn3, &TFormMain::BtnPlusClick, 16, 360, kKeyHeight,
     KeyColour::Operator, "Plus"},
    {"BtnDef", &TFormMain::BtnDef, &TFormMain::BtnDefClick, 88, 360, kKeyHeight, KeyColour::Command,
     "Determinant"},
}};

QColor captionColour(KeyColour colour, const QPalette& palette)
{
    switch (colour) {
    case KeyColour::Operator:
        return QColor(0xFF, 0x00, 0x00);
    case KeyColour::Command:
        return QColor(0x00, 0x00, 0xFF);
    case KeyColour::Normal:
        break;
    }
    // The palette is the button's own, so these keys keep the text colour of the current style.
    return palette.color(QPalette::ButtonText);
}

// The design font where it is installed fits every caption; a wider substitute is made smaller
// until the widest caption fits inside a key's frame, the same size for every key.
QFont fittedCaptionFont(QFont font, const TFormMain& form, int keyWidth)
{
    // Not scaled, unlike the key: a key 49 pixels wide leaves 49 - 4 = 45 for the caption.
    constexpr int kFrame = 2;
    const int room = keyWidth - 2 * kFrame;
    const auto widest = [&form](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        int width = 0;
        for (const Key& key : kKeys)
            width = std::max(width, metrics.horizontalAdvance(
                                        QString::fromStdString((form.*key.model).caption())));
        return width;
    };
    // Measured anew at each size, as text widths do not shrink exactly in step with the font. The
    // loop ends at one pixel even if a caption is still too wide.
    while (font.pixelSize() > 1 && widest(font) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace

void buildKeypad(QWidget* group, TFormMain& form, Dispatcher& dispatcher, const Scaling& scaling)
{
    const QFont captionFont =
        fittedCaptionFont(scaling.font(kCaptionHeight, true), form, scaling.px(kKeyWidth));
    for (const Key& key : kKeys) {
        auto* button = new QPushButton(group);
        button->setObjectName(QString::fromLatin1(key.objectName));
        button->setAccessibleName(QString::fromLatin1(key.accessibleName));
        button->setGeometry(scaling.rect(key.x, key.y, kKeyWidth, key.height));
        button->setFont(captionFont);
        QPalette palette = button->palette();
        const QColor colour = captionColour(key.colour, palette);
        // The Disabled group is left alone, so a disabled key still looks disabled instead of
        // keeping its red or blue.
        for (const QPalette::ColorGroup state : {QPalette::Active, QPalette::Inactive})
            palette.setColor(state, QPalette::ButtonText, colour);
        button->setPalette(palette);
        workspace::Button& model = form.*key.model;
        // The form is held by reference and must outlive the buttons; the handler is copied. The
        // note is cleared before the handler runs, so one that the handler sets stays visible.
        bindButton(button, model, dispatcher, [&form, handler = key.handler] {
            // A note tells of the last command only.
            form.StatusBar1.clear(workspace::StatusBar::Part::Note);
            (form.*handler)();
        });
    }
}

} // namespace shell
