#include "shell/main_window.h"

#include "main/files/file_io.h"
#include "shell/about_box.h"
#include "shell/combo_binding.h"
#include "shell/control_binding.h"
#include "shell/eliding_button.h"
#include "shell/grid_model.h"
#include "shell/grid_view.h"
#include "shell/help_window.h"
#include "shell/keypad.h"
#include "shell/list_binding.h"
#include "shell/main_menu.h"
#include "shell/native_path.h"
#include "shell/spin_box.h"
#include "shell/status_binding.h"
#include "shell/tool_tips.h"
#include "shell/view_menu.h"
#include "shell/window_settings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

namespace shell {
namespace {

constexpr int kFontHeight = 13;
constexpr int kGridFontHeight = 17;
constexpr int kBarHeight = 41;
// Controls in the bars are centred on this band.
constexpr int kBandTop = 8;
constexpr int kBandHeight = 26;
constexpr int kButtonHeight = 25;
constexpr int kKeypadBottom = 360 + 49 + 16;

// The designed outer size includes the frame the desktop draws around the window; a typical
// frame is taken off so that the client area gets the designed room.
constexpr int kOuterWidth = 952;
constexpr int kOuterHeight = 510;
constexpr int kFrameWidth = 8;
constexpr int kFrameHeight = 34;

constexpr const char* kCaption = "Tabulon 1.4";

template <typename W> W* named(W* widget, const char* objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

QWidget* barPanel(QWidget* parent, const char* objectName, const Scaling& scaling)
{
    auto* panel = named(new QWidget(parent), objectName);
    panel->setFixedHeight(scaling.px(kBarHeight));
    return panel;
}

QLabel* bandLabel(QWidget* parent, const char* objectName, const char* text)
{
    auto* label = named(new QLabel(QString::fromLatin1(text), parent), objectName);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// One control of a bar: its design position and width. A label's width is the room up to the
// next control.
struct BandItem
{
    QWidget* widget;
    int x;
    int width;
};

// Places the controls of a bar from left to right at their design positions. Where the
// desktop's font needs more room for a label, a check box or a spinner's largest value than
// the design gives, that control grows and the ones right of it move over, so no text is cut
// off or covered.
void layOutBand(std::initializer_list<BandItem> items, const Scaling& scaling)
{
    int shift = 0;
    for (const BandItem& item : items) {
        int width = scaling.px(item.width);
        const bool textSized = qobject_cast<QLabel*>(item.widget) != nullptr ||
                               qobject_cast<QCheckBox*>(item.widget) != nullptr ||
                               qobject_cast<QAbstractSpinBox*>(item.widget) != nullptr;
        const int needed = item.widget->sizeHint().width();
        const int x = scaling.px(item.x) + shift;
        if (textSized && needed > width) {
            shift += needed - width;
            width = needed;
        }
        item.widget->setGeometry(x, scaling.px(kBandTop), width, scaling.px(kBandHeight));
    }
}

// The bar keeps its last control in view: the window cannot be made narrower than that.
void keepRoomFor(QWidget* bar, const QWidget* last, const Scaling& scaling)
{
    bar->setMinimumWidth(last->geometry().right() + 1 + scaling.px(4));
}

} // namespace

MainWindow::MainWindow(workspace::TFormMain& form, Dispatcher& dispatcher, const Scaling& scaling,
                       QWidget* parent)
    : QMainWindow(parent), m_form(form), m_dispatcher(dispatcher), m_scaling(scaling)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QString::fromLatin1(kCaption));
    setFont(m_scaling.font(kFontHeight));
    setAcceptDrops(true);

    auto* client = new QWidget(this);
    auto* columns = new QHBoxLayout(client);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(buildMatrixList(client));
    columns->addWidget(buildEditor(client), 1);
    columns->addWidget(buildOperations(client));
    setCentralWidget(client);

    QStatusBar* status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setFixedHeight(m_scaling.px(19));
    bindStatusBar(status, m_form.StatusBar1);

    auto* grid = findChild<GridView*>(QStringLiteral("SGMatrix"));
    buildMainMenu(this, m_form, m_dispatcher,
                  {[this] { close(); }, [this] { showAboutBox(); }, [this] { showHelp(); },
                   [this] { updateCaption(); },
                   [this](const QByteArray& path) { openSession(QFile::decodeName(path)); },
                   [this] { commitPendingInput(); }});
    buildViewMenu(this, grid);

    m_timer = named(new QTimer(this), "Timer1");
    m_timer->setInterval(m_form.Timer1.interval);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A tick never interrupts a handler, not even one waiting in a modal box.
        if (!m_dispatcher.busy()) {
            m_dispatcher.run([this] { m_form.Timer1Timer(); });
            updateCaption();
        }
    });
    if (m_form.Timer1.enabled)
        m_timer->start();

    applyToolTips(this);
    placeOnScreen();
    // The mode the user left on last time; the editor is empty still, so nothing is converted.
    if (savedExactMode()) {
        m_dispatcher.run([this] {
            m_form.CBExact.setChecked(true);
            m_form.CBExactClick();
        });
    }
}

void MainWindow::commitPendingInput()
{
    // A cell of the grid or a name in the list being edited: its delegate commits and closes
    // it, as Enter does (an editor that has lost the focus has been committed already).
    QWidget* const focus = QApplication::focusWidget();
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
        QWidget* editor = view->indexWidget(view->currentIndex());
        if (editor != nullptr && focus != nullptr &&
            (editor == focus || editor->isAncestorOf(focus))) {
            emit view->itemDelegate()->commitData(editor);
            emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    // A spinner takes a typed number at Enter or when it loses the focus, which a shortcut
    // does not take from it.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus); spin != nullptr && isAncestorOf(spin))
        spin->interpretText();
}

MainWindow::~MainWindow()
{
    m_timer->stop();
}

QWidget* MainWindow::buildMatrixList(QWidget* parent)
{
    auto* group = named(new QGroupBox(QStringLiteral("Matrix"), parent), "GroupBoMatrixList");
    group->setFixedWidth(m_scaling.px(225));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(m_scaling.px(1), m_scaling.px(1), m_scaling.px(1), m_scaling.px(1));
    layout->setSpacing(0);

    auto* list = named(new StoredListView(m_form.LVMatrix, m_dispatcher, group), "LVMatrix");
    list->setAccessibleName(QStringLiteral("Stored matrices"));
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    const int widths[] = {90, 52, 52};
    for (int column = 0; column < ListModel::ColumnCount; ++column)
        list->header()->resizeSection(column, m_scaling.px(widths[column]));
    layout->addWidget(list, 1);

    QWidget* panel = barPanel(group, "PanelAddRemove", m_scaling);
    auto* add = named(new QPushButton(panel), "BtnAdd");
    add->setGeometry(m_scaling.rect(24, 8, 75, kButtonHeight));
    bindButton(add, m_form.BtnAdd, m_dispatcher, [this] { m_form.BtnAddClick(); });
    auto* remove = named(new QPushButton(panel), "BtnRemove");
    remove->setGeometry(m_scaling.rect(120, 8, 75, kButtonHeight));
    bindButton(remove, m_form.BtnRemove, m_dispatcher, [this] { m_form.BtnRemoveClick(); });
    layout->addWidget(panel);
    return group;
}

QWidget* MainWindow::buildEditor(QWidget* parent)
{
    auto* panel = named(new QWidget(parent), "PanelMatrixMain");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildEditorTop(panel));

    auto* grid = named(new GridView(m_scaling, panel), "SGMatrix");
    grid->setAccessibleName(QStringLiteral("Matrix editor"));
    grid->setFont(m_scaling.font(kGridFontHeight));
    auto* model = new GridModel(m_form.SGMatrix, m_dispatcher, grid);
    model->setDescription([this](std::string_view text) { return m_form.cellDescription(text); });
    grid->setModel(model);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    connect(grid, &GridView::clearCellsRequested, this,
            [this](int left, int top, int right, int bottom) {
                // It reads the whole editor for Undo: seconds on a full large one.
                m_dispatcher.run([&] { m_form.SGMatrixClearCells(left, top, right, bottom); },
                                 Dispatcher::Cursor::Busy);
            });
    // Queued: the import's progress dialog must not run inside the desktop's drop.
    connect(
        grid, &GridView::tableFileDropped, this,
        [this](const QString& path) {
            commitPendingInput();
            m_dispatcher.run([this, local = nativePath(path)] { m_form.importMatrixFile(local); },
                             Dispatcher::Cursor::Busy);
        },
        Qt::QueuedConnection);
    followCurrentCell(grid, m_form.SGMatrix, m_form.StatusBar1,
                      [this](std::string_view text) { return m_form.cellDescription(text); });
    // Typing goes into the editor from the start, as on a calculator.
    grid->setFocus(Qt::OtherFocusReason);
    layout->addWidget(grid, 1);

    layout->addWidget(buildEditorBottom(panel));
    return panel;
}

QWidget* MainWindow::buildEditorTop(QWidget* parent)
{
    QWidget* panel = barPanel(parent, "PanelMatrixUp", m_scaling);
    QLabel* nameLabel = bandLabel(panel, "LabelName", "Name:");
    auto* name = named(new QLineEdit(panel), "EditName");
    bindEdit(name, m_form.EditName, m_dispatcher);
    QLabel* sizeLabel = bandLabel(panel, "LabelSize", "Size:");
    auto* rows =
        named(new SpinBox(m_form.CSpinEditMatrixRows, m_dispatcher, panel), "CSpinEditMatrixRows");
    rows->setAccessibleName(QStringLiteral("Rows"));
    QLabel* times = bandLabel(panel, "Label3", "x");
    auto* cols =
        named(new SpinBox(m_form.CSpinEditMatrixCols, m_dispatcher, panel), "CSpinEditMatrixCols");
    cols->setAccessibleName(QStringLiteral("Columns"));
    auto* single = named(new QCheckBox(panel), "CBSingle");
    bindCheckBox(single, m_form.CBSingle, m_dispatcher);
    auto* exact = named(new QCheckBox(panel), "CBExact");
    bindCheckBox(exact, m_form.CBExact, m_dispatcher, [this] {
        m_form.CBExactClick();
        saveExactMode(m_form.CBExact.checked());
        // The tool tips and the status bar tell a fraction's decimal value in exact mode only.
        if (auto* grid = findChild<GridView*>(QStringLiteral("SGMatrix")))
            static_cast<GridModel*>(grid->model())->descriptionsChanged();
    });
    layOutBand({{nameLabel, 11, 42},
                {name, 56, 73},
                {sizeLabel, 142, 31},
                {rows, 176, 49},
                {times, 229, 8},
                {cols, 240, 49},
                {single, 304, 60},
                {exact, 368, 56}},
               m_scaling);
    keepRoomFor(panel, exact, m_scaling);
    return panel;
}

QWidget* MainWindow::buildEditorBottom(QWidget* parent)
{
    QWidget* panel = barPanel(parent, "PanelMatrixDown", m_scaling);
    auto* save = named(new ElidingButton(panel), "ButtonSaveChanges");
    save->setGeometry(m_scaling.rect(8, 8, 137, kButtonHeight));
    bindButton(save, m_form.ButtonSaveChanges, m_dispatcher,
               [this] { m_form.ButtonSaveChangesClick(); });
    auto* autoEps = named(new QCheckBox(panel), "CBAutoEPS");
    bindCheckBox(autoEps, m_form.CBAutoEPS, m_dispatcher);
    QLabel* epsLabel = bandLabel(panel, "LabelEPS", "EPS:");
    auto* eps = named(new QLineEdit(panel), "EditEPS");
    bindEdit(eps, m_form.EditEPS, m_dispatcher);
    auto* removeLess = named(new QPushButton(panel), "BtnByEPS");
    removeLess->setFont(m_scaling.font(kFontHeight));
    bindButton(removeLess, m_form.BtnByEPS, m_dispatcher, [this] { m_form.BtnByEPSClick(); });
    layOutBand({{autoEps, 168, 132}, {epsLabel, 302, 31}, {eps, 336, 65}}, m_scaling);
    // The button keeps the button height, centred like Save.
    removeLess->setGeometry(eps->geometry().right() + 1 + m_scaling.px(408 - 401), m_scaling.px(8),
                            m_scaling.px(89), m_scaling.px(kButtonHeight));
    keepRoomFor(panel, removeLess, m_scaling);
    return panel;
}

QWidget* MainWindow::buildOperations(QWidget* parent)
{
    auto* group = named(new QGroupBox(parent), "GroupBoxOperations");
    group->setFixedWidth(m_scaling.px(213));
    auto* layout = new QVBoxLayout(group);
    // The function group sits where a caption would be, so the keypad below keeps its place.
    layout->setContentsMargins(m_scaling.px(1), m_scaling.px(16), m_scaling.px(1), m_scaling.px(1));
    layout->setSpacing(0);

    auto* function = named(new QGroupBox(QStringLiteral("Function"), group), "GroupBoxFunction");
    function->setFixedHeight(m_scaling.px(95));
    auto* operation = named(new QComboBox(function), "ComBOperation");
    operation->setGeometry(m_scaling.rect(6, 24, 195, 24));
    auto* call = named(new QPushButton(function), "BtnCall");
    call->setGeometry(m_scaling.rect(124, 58, 75, kButtonHeight));
    bindButton(call, m_form.BtnCall, m_dispatcher, [this] { m_form.BtnCallClick(); });
    bindComboBox(operation, m_form.ComBOperation, m_dispatcher);
    layout->addWidget(function);
    layout->addStretch(1);

    buildKeypad(group, m_form, m_dispatcher, m_scaling);
    // The keys are placed, not laid out: keep the window tall enough to show them all.
    group->setMinimumHeight(m_scaling.px(kKeypadBottom));
    return group;
}

void MainWindow::placeOnScreen()
{
    resize(m_scaling.size(kOuterWidth - kFrameWidth, kOuterHeight - kFrameHeight));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr)
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    restoreWindowPlace(this); // where the user left it last time, if that reads back
}

void MainWindow::showAboutBox()
{
    TAboutBox box(m_scaling, this);
    box.centreOnScreen();
    box.exec();
}

void MainWindow::showHelp()
{
    if (!m_help)
        m_help = new HelpWindow(m_scaling, this);
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::openSession(const QString& path)
{
    openSessionFile(nativePath(QFileInfo(path).absoluteFilePath()));
}

void MainWindow::openSessionFile(const std::string& path)
{
    // A drop takes no focus from a cell being edited: its text belongs to this session, not to
    // the cell of the one that opens.
    commitPendingInput();
    std::string file = path;
    if (!file.empty() && file.front() != '/')
        file = QFile::encodeName(QDir::currentPath()).toStdString() + "/" + file;
    m_dispatcher.run([this, &file] { m_form.openSessionFile(file); }, Dispatcher::Cursor::Busy);
    updateCaption();
}

void MainWindow::updateCaption()
{
    const std::string& path = m_form.sessionPath();
    if (path != m_recentRecorded && !path.empty()) {
        // A session just opened or saved: File > Recent Sessions lists it, and the dialogs
        // start in its folder.
        m_recentRecorded = path;
        const QByteArray bytes = QByteArray::fromStdString(path);
        rememberRecentSession(bytes);
        rememberFileFolder(QFile::decodeName(bytes));
    }
    QString caption = QString::fromLatin1(kCaption);
    bool modified = false;
    if (!path.empty()) {
        // Bytes that are not UTF-8 show escaped, as in the messages.
        QString name = QString::fromStdString(workspace::shownPath(workspace::fileNameOf(path)));
        // A "[*]" of the name itself is written doubled, so that Qt shows it as it is.
        name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        caption = name + QStringLiteral("[*] - ") + caption;
        modified = m_form.sessionModified();
    } else if (m_form.hasUnsavedWork()) {
        // Work saved nowhere yet is marked as soon as closing would ask for it.
        caption = QStringLiteral("Untitled - ") + caption + QStringLiteral("[*]");
        modified = true;
    }
    if (caption != windowTitle())
        setWindowTitle(caption);
    setWindowModified(modified);
}

QString MainWindow::droppedSession(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (QFileInfo(path).suffix().compare(QStringLiteral("tabulon"), Qt::CaseInsensitive) != 0)
        return {};
    return path;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedSession(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QString path = droppedSession(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The question and the progress dialog are modal: they wait until the drop has ended.
    QTimer::singleShot(0, this, [this, path] { openSession(path); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_formDestroyed) {
        // The close box takes no focus either: what is being typed counts for the question.
        commitPendingInput();
        // Once dispatching has stopped the program is ending: nothing is asked any more. A
        // question that fails (its save failed) keeps the window, as Cancel does.
        bool mayClose = m_dispatcher.stopped();
        m_dispatcher.run([this, &mayClose] { mayClose = m_form.FormCloseQuery(); },
                         Dispatcher::Cursor::Busy);
        updateCaption();
        if (!mayClose) {
            event->ignore();
            return;
        }
        m_formDestroyed = true;
        m_timer->stop();
        saveWindowPlace(this);
        saveExactMode(m_form.CBExact.checked());
        m_dispatcher.run([this] { m_form.FormDestroy(); });
    }
    event->accept();
}

} // namespace shell
