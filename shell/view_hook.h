// A control model's viewChanged hook bound to the widget that shows it. The hook is cleared
// when the widget goes, so the model never calls into a destroyed widget.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>

namespace shell {

// Sets hook to update, runs update once to show the present state, and clears hook when
// widget is destroyed. The model must outlive widget.
void bindView(std::function<void()>& hook, QObject* widget, std::function<void()> update);

// Caption text for a widget that reads "&" as a mnemonic: shows the text as it is.
QString literalCaption(const std::string& caption);

} // namespace shell
