#include "shell/qt_platform.h"

#include "shell/native_path.h"

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

#include <memory>

namespace shell {

bool QtPlatform::clipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

void QtPlatform::setClipboardText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

void QtPlatform::setClipboardTable(const std::string& plain, const std::string& html)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(plain));
    if (!html.empty())
        data->setHtml(QString::fromStdString(html));
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

std::string QtPlatform::clipboardText()
{
    QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
#ifdef Q_OS_WIN
    // Qt turns the native CR LF line ends into LF when it reads text; Paste splits rows on
    // CR LF, so give the text back its native line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
    return text.toStdString();
}

std::string QtPlatform::clipboardBytes()
{
    // The raw flavour, so that bytes which are not UTF-8 reach the reader, which refuses them;
    // Qt's decoded text would have made U+FFFD of them.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
    if (data != nullptr && data->hasFormat(utf8)) {
        QByteArray bytes = data->data(utf8);
#ifdef Q_OS_WIN
        bytes.replace("\r\n", "\n");
        bytes.replace("\n", "\r\n");
#endif
        return bytes.toStdString();
    }
    return clipboardText();
}

void QtPlatform::showError(const std::string& message)
{
    m_errorBox.show(QStringLiteral("Error"), QString::fromStdString(message));
}

char QtPlatform::decimalSeparator() const
{
    // Only the separator comes from QLocale: its number conversions accept group separators,
    // "inf" and "nan", which cell texts must not.
    const QString point = QLocale().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 0x80)
        return static_cast<char>(point.at(0).unicode());
    // A separator outside ASCII cannot be typed into a cell as one character; the point can.
    return '.';
}

std::int64_t QtPlatform::clockSeconds() const
{
    return QDateTime::currentSecsSinceEpoch();
}

void QtPlatform::runLong(const std::string& what,
                         const std::function<void(const mathmatrix::Progress&)>& job)
{
    m_longJob.run(job, QString::fromStdString(what));
}

void QtPlatform::runFileJob(const std::string& what,
                            std::function<void(const mathmatrix::Progress&)> job)
{
    try {
        m_longJob.run(std::move(job), QString::fromStdString(what), LongJob::Abandon::AfterCancel);
    } catch (const workspace::JobAbandoned&) {
        m_errorBox.show(QGuiApplication::applicationDisplayName(),
                        QStringLiteral("%1 did not stop within a second of Cancel and was "
                                       "abandoned: the window is usable again, and what the "
                                       "operation still does is dropped.")
                            .arg(QString::fromStdString(what)));
        throw;
    }
}

namespace {

std::optional<std::string> toLocalPath(const std::optional<QString>& path)
{
    if (!path)
        return std::nullopt;
    return nativePath(*path);
}

} // namespace

std::optional<std::string> QtPlatform::chooseOpenFile(const std::string& caption,
                                                      const std::string& filter)
{
    return toLocalPath(m_dialogs.chooseFile(DesktopDialogs::FileMode::Open,
                                            QString::fromStdString(caption),
                                            QString::fromStdString(filter)));
}

std::optional<std::string> QtPlatform::chooseSaveFile(const std::string& caption,
                                                      const std::string& filter,
                                                      const std::string& suggested)
{
    return toLocalPath(m_dialogs.chooseFile(
        DesktopDialogs::FileMode::Save, QString::fromStdString(caption),
        QString::fromStdString(filter), QFile::decodeName(QByteArray::fromStdString(suggested))));
}

workspace::SaveChangesAnswer QtPlatform::askSaveChanges(const std::string& question)
{
    return m_dialogs.askSaveChanges(QString::fromStdString(question));
}

bool QtPlatform::confirm(const std::string& question, const std::string& action)
{
    return m_dialogs.confirm(QString::fromStdString(question), QString::fromStdString(action));
}

} // namespace shell
