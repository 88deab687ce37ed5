// main/form/: TFormMain, its command protocol and its handlers, one file per concern; the
// Platform it asks of the machine. The rooms below it, each including only the ones before it:
// controls/ (the control models and the editor's size limit), text/ (number and cell texts,
// UTF-8), files/ (whole files in and out), table/ (tables as text), session/ (the session
// document), steps/ (an elimination's steps); scripts/include_graph.py checks the order.
//
// The calculator workspace: TFormMain, the logic behind the main window.
//
// One request through the layers: the user types 1, 2 / 3, 4 into the editor and clicks "+".
// The window (shell/) has already stored the typed texts in SGMatrix, the string grid model;
// its click dispatch calls BtnPlusClick inside a catch-all. BtnPlusClick calls ReadEditor,
// which normalises each cell text to the locale's decimal separator, converts it with
// textToNumber (main/text/number_text.h) and builds a mathmatrix::Matrix that becomes FirstOperand.
// The user types the second matrix and clicks "="; BtnIsClick reads it into SecondOperand,
// records UndoValue, and asks the value library for FirstOperand->Add(*SecondOperand) inside a
// guarded block (a library refusal goes to Platform::showError). ShowValue writes the sum back
// as 15-digit cell texts; writing it sets the spinners, whose change handlers run synchronously
// and may drop SecondOperand. Finally the automatic clean-up zeroes the rounding residues,
// entries below EPS and small beside their row and column (main/form/residues.h). The grid model
// tells the window which cells to redraw.
#pragma once

#include "main/controls/combo_box.h"
#include "main/controls/controls.h"
#include "main/controls/function_dialog.h"
#include "main/controls/grid_limits.h"
#include "main/controls/status_bar.h"
#include "main/form/command.h"
#include "main/form/platform.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace workspace {

// Codes of PendingOperation.
enum class Operation : std::uint8_t
{
    None = 0,
    Sum = 1,
    Difference = 2,
    Product = 3,
    Quotient = 4
};

class TextTable;
struct Session;
struct WriteOptions;

class TFormMain
{
public:
    // Hooks the spinners' and the list's handlers, and makes random fills reseed from the
    // platform's clock for as long as the form lives (the destructor restores the system clock).
    explicit TFormMain(Platform& platform);
    ~TFormMain(); // runs FormDestroy unless it has run
    TFormMain(const TFormMain&) = delete;
    TFormMain& operator=(const TFormMain&) = delete;

    // Editor.
    StringGrid SGMatrix;
    SpinEdit CSpinEditMatrixRows{1, kMaxGridSize, 1};
    SpinEdit CSpinEditMatrixCols{1, kMaxGridSize, 1};
    CheckBox CBSingle{"Single"};
    // Exact mode: the editor's numbers are fractions, every command computes exactly.
    CheckBox CBExact{"Exact"};

    // Stored list.
    ListView LVMatrix;
    Edit EditName;
    Button BtnAdd{"Add"};
    Button BtnRemove{"Remove"};
    Button ButtonSaveChanges{"Save"};
    Timer Timer1;

    // Clean-up.
    CheckBox CBAutoEPS{"Remove less then", true};
    Edit EditEPS{"0,000001"};
    Button BtnByEPS{"Remove less"};

    // Keypad.
    Button BtnE{"E"};
    Button BtnRndInt{"Rnd"};
    Button BtnRndFloat{"RndF"};
    Button BtnDiv{"/"};
    Button BtnTran{"Tran"};
    Button BtnInv{"Inv"};
    Button BtnMult{"*"};
    Button BtnCtrl{"Ctrl"};
    Button BtnLU{"LU"};
    Button BtnMin{"-"};
    Button BtnTri{"Tri"};
    Button BtnIs{"="};
    Button BitBtn3{"+"};
    Button BtnDef{"Det"};
    Button BtnCall{"Call"};
    ComboBox ComBOperation; // the catalogue's names, the first one chosen

    // The function dialog.
    FunctionDialog FormFunctionCall;

    // Main menu.
    MenuItem File{"File"};
    MenuItem OpenSession1{"Open Session...", "Ctrl+O"};
    MenuItem SaveSesion1{"Save Session", "Ctrl+S"};
    MenuItem SaveSessionAs1{"Save Session As...", "Ctrl+Shift+S"};
    MenuItem N1{"-"};
    MenuItem Exit1{"Exit"};
    MenuItem File1{"Edit"};
    MenuItem Undo1{"Undo", "Ctrl+Z"};
    MenuItem N3{"-"};
    MenuItem Copy1{"Copy", "Ctrl+C"};
    MenuItem Paste1{"Paste", "Ctrl+V"};
    MenuItem Help1{"Help"};
    MenuItem Contents1{"Contents", "F1"};
    MenuItem N2{"-"};
    MenuItem About1{"About"};

    // Status bar.
    StatusBar StatusBar1;

    // Event handlers (the click's sender is never used, so it is not passed).
    void FormDestroy();
    void CSpinEditMatrixRowsChange();
    void CSpinEditMatrixColsChange();
    // After the user switched CBExact: leaving exact mode writes each fraction cell as the
    // decimal the floating mode reads; entering it changes no text (decimals read exactly).
    void CBExactClick();
    void BtnAddClick();
    void BtnRemoveClick();
    void LVMatrixChange(ListItem* item);
    void ButtonSaveChangesClick();
    void Timer1Timer();
    void BtnPlusClick();
    void BtnMinClick();
    void BtnMultClick();
    void BtnDivClick();
    void BtnIsClick();
    void BtnEClick();
    void BtnTranClick();
    void BtnTriClick();
    void BtnLUClick();
    void BtnDefClick();
    void BtnInvClick();
    void BtnCtrlClick();
    void BtnRndIntClick();
    void BtnRndFloatClick();
    void BtnByEPSClick();
    void File1Click();
    void Undo1Click();
    void Copy1Click();
    void Paste1Click();
    // The "Function" group: Call opens the dialog for the chosen function; the dialog's OK
    // runs it (or, once it shows its results, closes it) and its Cancel closes it unchanged.
    void BtnCallClick();
    void FunctionCallOKClick();
    void FunctionCallCancelClick();

    // Exchange of tables with other programs: the clipboard as tab-separated text, and .csv
    // and .txt files (main/form/table_commands.cpp).
    MenuItem CopyTable1{"Copy as Table", "Ctrl+Shift+C"};
    MenuItem PasteTable1{"Paste as Table", "Ctrl+Shift+V"};
    MenuItem ImportMatrix1{"Import Matrix..."};
    MenuItem ExportMatrix1{"Export Matrix..."};
    void CopyTable1Click();
    void PasteTable1Click();
    void ImportMatrix1Click();
    void ExportMatrix1Click();
    // Import Matrix of a chosen file, also for a file dropped on the grid.
    void importMatrixFile(const std::string& path);
    // Delete or Backspace on selected cells that are not being edited: clears the texts of
    // columns left..right, rows top..bottom (clipped to the table), recording the editor for
    // Undo first (read as every command reads it) when any of them held a text.
    void SGMatrixClearCells(int left, int top, int right, int bottom);
    // Sessions (main/form/session_commands.cpp): the stored list, the editor and the clean-up
    // settings in a file. Open and close first ask whether to save unsaved changes.
    void OpenSession1Click();
    void SaveSesion1Click();
    void SaveSessionAs1Click();
    // Opens the session in path after the question, as Open does once a file is chosen (the
    // command line, a file dropped on the window).
    void openSessionFile(const std::string& path);
    // Whether the window may close now: false when the user cancels the question or the save
    // it asked for fails.
    bool FormCloseQuery();
    // The session's file, "" while none is open or saved.
    const std::string& sessionPath() const { return m_sessionPath; }
    // Whether the list, the editor or the clean-up settings changed since the session was
    // last opened or saved (or since the start).
    bool sessionModified() const;
    // Whether closing or opening another session now asks to save: the list holds something
    // and it, the editor or the settings changed.
    bool hasUnsavedWork() const;

    // The Steps window's "Put into editor" (main/form/steps_commands.cpp): value, the matrix of
    // a step (floating or exact), replaces the editor's value, which Undo brings back; no
    // clean-up, so the editor holds the step's matrix exactly.
    void StepsPutIntoEditorClick(const mathmatrix::MatrixObject& value);

    // Read-only views of the private state, for tests and invariant checks.
    const mathmatrix::MatrixObject* firstOperand() const { return FirstOperand.get(); }
    const mathmatrix::MatrixObject* secondOperand() const { return SecondOperand.get(); }
    const mathmatrix::MatrixObject* undoValue() const { return UndoValue.get(); }
    const mathmatrix::MatrixObject* redoValue() const { return RedoValue.get(); }
    const ListItem* selectedItem() const { return SelectedItem; }
    // What the tool tip and the status bar show of a cell holding text: the text, and in exact
    // mode its decimal value where that reads differently ("-1/3 = -0.333333333333333").
    std::string cellDescription(std::string_view text) const;
    Operation pendingOperation() const { return static_cast<Operation>(PendingOperation); }
    bool commaDecimal() const { return CommaDecimal; }
    // The stored item that a matrix input's choice in the function dialog stands for: choice
    // i > 0 is the item the list held at i - 1 when the dialog opened, found by its serial,
    // wherever it is now and whatever its caption, since names may repeat (renaming in place
    // takes any text); nullptr when that item is gone or holds no value, or the choice is none.
    const ListItem* storedChoice(const ComboBox& choice) const;

private:
    std::unique_ptr<mathmatrix::MatrixObject> ReadEditor();
    void ShowValue(const mathmatrix::MatrixObject* value);
    void UpdateSingleCheck();
    static std::string NormalizeNumberText(std::string text, std::string_view wrong,
                                           std::string_view right);
    bool IsStored(const mathmatrix::MatrixObject* value) const;
    void AddToList(std::unique_ptr<mathmatrix::MatrixObject> value, const std::string& name);
    std::string MakeUniqueName(const std::string& name) const;
    ListItem* FindItemByName(const std::string& text) const;
    void ShowError(const std::string& text);

    bool CommaDecimal = false;
    std::unique_ptr<mathmatrix::MatrixObject> FirstOperand;
    std::unique_ptr<mathmatrix::MatrixObject> SecondOperand;
    std::unique_ptr<mathmatrix::MatrixObject> UndoValue;
    std::unique_ptr<mathmatrix::MatrixObject> RedoValue;
    ListItem* SelectedItem = nullptr;
    std::uint8_t PendingOperation = 0;

private:
    // Appends an item with exactly this caption (AddToList makes the name unique first).
    void addListItem(std::unique_ptr<mathmatrix::MatrixObject> value, std::string caption);
    // Reads one cell for ReadEditor: normalises, converts, writes "0" where it does not convert.
    double readCell(int col, int row, char separator, char wrong, char right);
    // A guarded block: a std::exception escaping block goes to ShowError; returns whether block
    // ran to its end. Other errors (FloatingPointError, ConversionError, Cancelled) pass.
    bool runGuarded(const std::function<void()>& block);
    // Remove less: reads EPS from EditEPS (rewriting it "1E-6" when it does not convert), then
    // cleans the editor's value by the plain threshold (the button) or as rounding residues
    // (main/form/residues.h; the automatic clean-up). As residues, a single number is cleaned only
    // as a determinant, of an operand with the given logRowScale.
    enum class CleanUpRule
    {
        Threshold,
        Residues
    };
    void cleanUpEditor(CleanUpRule rule, std::optional<double> determinantScale);
    // The residue clean-up while CBAutoEPS is checked.
    void autoCleanUp(std::optional<double> determinantScale = std::nullopt);
    void operatorClick(Operation operation);
    // Runs a computing command under its policy (main/form/command.h).
    void runCommand(const CommandPolicy& policy, const Command& command);
    void randomFill(bool reals);

    // Paste as Table and Import: read (in a long job) yields the table, which then replaces
    // the editor under the policy kReplaceEditor; a refusal goes to the error box.
    // Fields a spreadsheet writes as numbers that the editor would not read are rewritten, and
    // the status bar counts what is still no number (main/table/spreadsheet_numbers.h);
    // pointFields: a comma locale's table split at commas, its point decimals rewritten; read
    // receives it and may decide it from the text it reads (an import). read may be copied into
    // a file job (Import) and run after this returns: it owns what it captures.
    using TableSource =
        std::function<TextTable(const mathmatrix::Progress& progress, bool& pointFields)>;
    void replaceEditorWithTable(const std::string& what, const CommandPolicy& policy,
                                TableSource read, bool pointFields);
    // Puts the table into the editor, at exactly its size, and nothing beyond it.
    void showTable(const TextTable& table);
    // Before Save and Export replace path: asks about a read-only file and about a file with
    // other names (hard links); shows why a path cannot be written. The options for the write,
    // or nothing when the user said no or the path cannot be written.
    std::optional<WriteOptions> askBeforeReplacing(const std::string& path);

    Platform& m_platform;
    bool m_destroyed = false;

private:
    // Exact mode (main/exact_editor.cpp, main/exact_mode.cpp). ReadEditor's exact reading:
    // every cell must be a number (CellTextError names the first that is not, before anything
    // changes); no text is rewritten.
    std::unique_ptr<mathmatrix::MatrixObject> readExactEditor();
    // ShowValue of an exact value in exact mode: each entry as its text, "-1/3".
    void showExactValue(const mathmatrix::MatrixObject& value);

private:
    // The function dialog's run: checks the typed and stored inputs (refusing a bad one before
    // anything changes), then runs as a command (runCommand, policy::kFunction): the editor
    // read where an input or the result needs it, the computation in Platform::runLong, a
    // matrix result shown and recorded for Undo as a keypad command's, the scalar results in
    // the dialog.
    void runFunction(const FunctionEntry& entry);
    std::int32_t functionNumber(const FunctionInput& input, const std::string& text) const;
    const mathmatrix::MatrixObject& storedFunctionInput(const FunctionInput& input,
                                                        const ComboBox& choice) const;
    // The serials of the items the dialog listed when it opened, in list order.
    std::vector<std::uint64_t> m_functionChoiceSerials;

    // Sessions. The mark records what the controls looked like at the last open or save.
    struct SavedMark
    {
        std::uint64_t grid = 0;
        std::uint64_t list = 0;
        bool single = false;
        bool exact = false;
        bool autoClean = true;
        std::string eps;
    };
    SavedMark currentMark() const;
    // Asks before the session's unsaved changes are dropped; false means stop.
    bool keepOrSaveChanges();
    bool saveSession(bool chooseName);
    void openSession(const std::string& path);
    // Replaces the list, the editor and the clean-up settings by a session read whole.
    void replaceBySession(Session session, const std::string& path);

    std::string m_sessionPath;
    SavedMark m_savedMark;
};

} // namespace workspace
