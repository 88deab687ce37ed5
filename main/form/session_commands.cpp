#include "main/files/file_io.h"
#include "main/form/command.h"
#include "main/form/main.h"
#include "main/session/document.h"

#include <memory>
#include <optional>
#include <utility>

namespace workspace {
namespace {

constexpr const char* kFilter = "Tabulon sessions (*.tabulon);;All files (*)";
constexpr const char* kExtension = ".tabulon";
constexpr const char* kQuestion = "Save changes to the session?";

} // namespace

void TFormMain::OpenSession1Click()
{
    if (!keepOrSaveChanges()) {
        return;
    }
    const std::optional<std::string> path = m_platform.chooseOpenFile("Open Session", kFilter);
    if (path) {
        openSession(*path);
    }
}

void TFormMain::SaveSesion1Click()
{
    saveSession(m_sessionPath.empty());
}

void TFormMain::SaveSessionAs1Click()
{
    saveSession(true);
}

void TFormMain::openSessionFile(const std::string& path)
{
    if (keepOrSaveChanges()) {
        openSession(path);
    }
}

bool TFormMain::FormCloseQuery()
{
    return keepOrSaveChanges();
}

bool TFormMain::sessionModified() const
{
    const SavedMark now = currentMark();
    return now.grid != m_savedMark.grid || now.list != m_savedMark.list ||
           now.single != m_savedMark.single || now.exact != m_savedMark.exact ||
           now.autoClean != m_savedMark.autoClean || now.eps != m_savedMark.eps;
}

TFormMain::SavedMark TFormMain::currentMark() const
{
    return {SGMatrix.revision(), LVMatrix.revision(), CBSingle.checked(),
            CBExact.checked(),   CBAutoEPS.checked(), EditEPS.text()};
}

bool TFormMain::hasUnsavedWork() const
{
    // An empty list holds nothing worth keeping: the window closes as it always did.
    return LVMatrix.count() > 0 && sessionModified();
}

bool TFormMain::keepOrSaveChanges()
{
    if (!hasUnsavedWork()) {
        return true;
    }
    switch (m_platform.askSaveChanges(kQuestion)) {
    case SaveChangesAnswer::Save:
        return saveSession(m_sessionPath.empty());
    case SaveChangesAnswer::Discard:
        return true;
    case SaveChangesAnswer::Cancel:
        break;
    }
    return false;
}

bool TFormMain::saveSession(bool chooseName)
{
    std::string path = m_sessionPath;
    if (chooseName) {
        const std::optional<std::string> chosen = m_platform.chooseSaveFile(
            "Save Session As", kFilter, path.empty() ? std::string("Session") + kExtension : path);
        if (!chosen) {
            return false;
        }
        path = *chosen;
        if (!hasExtension(path)) {
            path += kExtension;
        }
    }

    const std::optional<WriteOptions> options = askBeforeReplacing(path);
    if (!options) {
        return false;
    }

    SessionView view;
    for (int i = 0; i < LVMatrix.count(); ++i) {
        const ListItem* item = LVMatrix.item(i);
        if (item->value()) {
            view.matrices.push_back({item->caption(), item->value()});
        }
    }
    view.rows = CSpinEditMatrixRows.value();
    view.cols = CSpinEditMatrixCols.value();
    view.single = CBSingle.checked();
    view.exact = CBExact.checked();
    // The job only reads the grid, while the window waits for it in its progress dialog; it
    // ends soon after a Cancel even while the disk does not answer (main/files/file_io.h).
    view.cell = [this](int col, int row) { return SGMatrix.cell(col, row); };
    view.removeLessThan = CBAutoEPS.checked();
    view.eps = EditEPS.text();

    // A failure (no permission, disk full, folder gone, out of memory) goes to the error box
    // and leaves the old file as it was; a cancel leaves it too.
    bool saved = false;
    runCommand(policy::kSessionFile,
               {.what = "Saving the session to " + shownPath(fileNameOf(path)),
                .compute = [&](mathmatrix::MatrixObject*,
                               const mathmatrix::Progress& progress) -> Command::Value {
                    writeFileAtomically(
                        path,
                        [&view](const ChunkWriter& write, const mathmatrix::Progress& report) {
                            writeSession(view, report, write);
                        },
                        progress, *options);
                    return nullptr;
                },
                .deliver = [&](Command::Value) { saved = true; }});
    if (saved) {
        m_sessionPath = path;
        m_savedMark = currentMark();
    }
    return saved;
}

void TFormMain::openSession(const std::string& path)
{
    // Read in a file job, which may outlive this call: it owns the path and the slot.
    auto session = std::make_shared<std::optional<Session>>();
    runCommand(policy::kSessionOpen,
               {.what = "Opening the session " + shownPath(fileNameOf(path)),
                .compute = [path, session](mathmatrix::MatrixObject*,
                                           const mathmatrix::Progress& progress) -> Command::Value {
                    try {
                        *session = readSessionFile(path, progress);
                    } catch (const SessionError& error) {
                        throw SessionError("Cannot open \"" + shownPath(fileNameOf(path)) + "\". " +
                                           error.what());
                    }
                    return nullptr;
                },
                .deliver = [&](Command::Value) { replaceBySession(std::move(**session), path); }});
}

void TFormMain::replaceBySession(Session session, const std::string& path)
{
    // The file is whole and valid: from here on the window's state is replaced. A fresh
    // calculation starts: no operands, no pending operation, nothing to undo.
    FirstOperand.reset();
    SecondOperand.reset();
    PendingOperation = static_cast<std::uint8_t>(Operation::None);
    StatusBar1.clear(StatusBar::Part::Pending);
    UndoValue.reset();
    RedoValue.reset();
    SelectedItem = nullptr;
    while (LVMatrix.count() > 0) {
        LVMatrix.deleteItem(LVMatrix.count() - 1);
    }
    // Each name as saved: an in-place rename may have repeated one, and the list comes back as
    // it was, not with A1 for the second A.
    for (Session::Item& stored : session.matrices) {
        addListItem(std::move(stored.value), std::move(stored.name));
    }

    // The mode first, so that the cells' descriptions are those of the mode they are shown in.
    CBExact.setChecked(session.exact);
    CBSingle.setChecked(false);
    CSpinEditMatrixRows.setValue(session.rows);
    CSpinEditMatrixCols.setValue(session.cols);
    UpdateSingleCheck();
    SGMatrix.replaceCells(std::move(session.cells));
    CBSingle.setChecked(session.single);
    CBAutoEPS.setChecked(session.removeLessThan);
    EditEPS.setText(std::move(session.eps));

    m_sessionPath = path;
    m_savedMark = currentMark();
}

} // namespace workspace
