// The protocol every computing command of the workspace follows, declared once per command.
//
// TFormMain::runCommand(policy, command) runs, in this order:
//   1. nothing at all when the policy is matrixOnly and CBSingle is checked;
//   2. the reading of the operand (Read::BeforeGuard; Read::Given takes the caller's) and the
//      Undo record of Undo::BeforeGuard, outside the guarded block: what they throw leaves the
//      command;
//   3. the block, guarded (a std::exception goes to ShowError and the command goes on) or not:
//      the reading of Read::InGuard, the Undo record of Undo::BeforeComputing, prepare, compute
//      (inside Platform::runLong when longJob), the Undo record of Undo::AfterSuccess, deliver;
//   4. the automatic clean-up when the policy says cleanUp, also after a caught error unless
//      the policy says cleanUpOnError false.
// A cancel (mathmatrix::Cancelled, from the progress dialog) ends the command at once: the
// UndoValue held before comes back when cancelRestoresUndo, onCancel runs, no clean-up.
// FloatingPointError and ConversionError pass every guarded block and leave the command with
// what it had stored (such as UndoValue) kept.
//
// A command's state lives in its lambdas' captures; compute runs on a worker thread while
// longJob is set and must not touch the controls.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace workspace {

struct CommandPolicy
{
    // When the operand is read from the editor (ReadEditor).
    enum class Read : std::uint8_t
    {
        InGuard,     // first thing inside the guarded block
        BeforeGuard, // before the block: what the reading throws leaves the command
        Given,       // read by the caller before: Command::given (the operand "=" just read)
        Nothing      // no operand: compute receives nullptr
    };
    // When the operand is recorded in UndoValue (a copy of it: the editor before the result).
    enum class Undo : std::uint8_t
    {
        Never,
        BeforeGuard,     // recorded before the block, whatever the block does
        BeforeComputing, // inside the block, before prepare and compute
        AfterSuccess     // inside the block, only once compute has succeeded
    };

    bool matrixOnly = true; // does nothing at all while CBSingle is checked
    Read read = Read::InGuard;
    Undo undo = Undo::BeforeComputing;
    bool guarded = true;            // the block's std::exception goes to ShowError
    bool longJob = true;            // compute runs in Platform::runLong (progress, Cancel)
    bool cleanUp = true;            // the automatic clean-up runs after the command
    bool cancelRestoresUndo = true; // a cancel puts back the UndoValue held before
    bool cleanUpOnError = true;     // false: a caught error leaves the editor as it was
    // compute reads a file: it runs in Platform::runFileJob, which may abandon it after Cancel,
    // so it receives no operand (nullptr) and owns everything it uses (see Platform).
    bool fileJob = false;
};

struct Command
{
    using Value = std::unique_ptr<mathmatrix::MatrixObject>;

    // Names the long job for the progress dialog: jobText(what, operand), "Inverse of a
    // 5000 x 5000 matrix" (what alone without an operand); describe, when set, gives the
    // whole text instead.
    std::string what{};
    std::function<std::string(const mathmatrix::MatrixObject* operand)> describe{};

    // Read::Given: the operand, read by the caller, whose value it stays.
    mathmatrix::MatrixObject* given = nullptr;
    // On the interface thread inside the block, before compute: may refuse by throwing (the
    // shape check of LU before its factors are allocated).
    std::function<void(mathmatrix::MatrixObject* operand)> prepare{};
    // The work. Returns the result to deliver, or nullptr. Empty: prepare, compute and deliver
    // are passed over (the cells of "=" that compute nothing); the reading, the Undo records
    // before them and the clean-up still run.
    std::function<Value(mathmatrix::MatrixObject* operand, const mathmatrix::Progress&)> compute{};
    // compute changed the operand in place, and the operand is what is shown (Rnd, Remove less).
    bool showsOperand = false;
    // Receives what compute returned, on the interface thread; empty: ShowValue.
    std::function<void(Value result)> deliver{};
    // After a cancel, once the UndoValue is back: the command's own state (the operands of "=").
    std::function<void()> onCancel{};
    // The clean-up's scale for a determinant (main/form/residues.h), asked after the block.
    std::function<std::optional<double>()> determinantScale{};
};

// The policies the commands declare.
namespace policy {

// Tran, Tri, Det, Ctrl: a matrix result to the editor, the editor recorded for Undo first,
// then the clean-up.
inline constexpr CommandPolicy kTransform{};
// The function catalogue's run: its inputs may be stored matrices while the editor holds a
// number; the editor is recorded and cleaned up only once a result is shown, so a refusal
// changes nothing. Who runs it sets read (Nothing when no input comes from the editor and
// the result is no matrix), and undo and cleanUp (only for a matrix result).
inline constexpr CommandPolicy kFunction{
    .matrixOnly = false, .undo = CommandPolicy::Undo::AfterSuccess, .cleanUpOnError = false};
// Inv: Undo is recorded only after a successful inversion.
inline constexpr CommandPolicy kInverse{.undo = CommandPolicy::Undo::AfterSuccess};
// E on an empty or "0" top-left cell: recorded, quick (no long job), no clean-up.
inline constexpr CommandPolicy kIdentity{.longJob = false, .cleanUp = false};
// E with a number in the top-left cell: its diagonal; nothing recorded.
inline constexpr CommandPolicy kScaledIdentity{
    .undo = CommandPolicy::Undo::Never, .longJob = false, .cleanUp = false};
// LU: the operand is read outside the guard; the factors go to the list.
inline constexpr CommandPolicy kDecomposition{.read = CommandPolicy::Read::BeforeGuard};
// Rnd and RndF on a matrix: read outside the guard, recorded, no clean-up.
inline constexpr CommandPolicy kRandomMatrix{
    .matrixOnly = false, .read = CommandPolicy::Read::BeforeGuard, .cleanUp = false};
// A single number changed in place (Rnd and RndF, Remove less in Single mode): nothing
// guarded, nothing recorded, no long job, no clean-up.
inline constexpr CommandPolicy kSingleInPlace{.matrixOnly = false,
                                              .read = CommandPolicy::Read::BeforeGuard,
                                              .undo = CommandPolicy::Undo::Never,
                                              .guarded = false,
                                              .longJob = false,
                                              .cleanUp = false};
// "=": the operands are read by the sequence itself, and the one just read is recorded before
// anything is computed, also for the cells that compute nothing; a cancel also restores the
// operands (onCancel).
inline constexpr CommandPolicy kEvaluate{.matrixOnly = false,
                                         .read = CommandPolicy::Read::Given,
                                         .undo = CommandPolicy::Undo::BeforeGuard};
// "=" of a quotient: as kEvaluate, unguarded (its refusals reach the window's default box).
inline constexpr CommandPolicy kEvaluateQuotient{.matrixOnly = false,
                                                 .read = CommandPolicy::Read::Given,
                                                 .undo = CommandPolicy::Undo::BeforeGuard,
                                                 .guarded = false};
// Remove less on a matrix (the button and the clean-up itself): nothing recorded.
inline constexpr CommandPolicy kCleanUpMatrix{.matrixOnly = false,
                                              .read = CommandPolicy::Read::BeforeGuard,
                                              .undo = CommandPolicy::Undo::Never,
                                              .cleanUp = false};
// "Paste as Table" and "Import": a table from outside replaces the editor, which is recorded
// for Undo once the table has been read and accepted (a refused table changes nothing); no
// clean-up (the data is shown as it came). Import reads its file in a file job.
inline constexpr CommandPolicy kReplaceEditor{
    .matrixOnly = false, .undo = CommandPolicy::Undo::AfterSuccess, .cleanUp = false};
inline constexpr CommandPolicy kImportFile{.matrixOnly = false,
                                           .undo = CommandPolicy::Undo::AfterSuccess,
                                           .cleanUp = false,
                                           .fileJob = true};
// Session Save: no operand, nothing recorded, a long job, no clean-up; compute's captures carry
// what it writes. (Its job reads the controls, so it is no file job: the writing itself runs
// on a thread of its own that the job need not wait for, main/files/background_writer.h.)
inline constexpr CommandPolicy kSessionFile{.matrixOnly = false,
                                            .read = CommandPolicy::Read::Nothing,
                                            .undo = CommandPolicy::Undo::Never,
                                            .cleanUp = false,
                                            .cancelRestoresUndo = false};
// Session Open: as Save, in a file job; deliver takes what it read.
inline constexpr CommandPolicy kSessionOpen{.matrixOnly = false,
                                            .read = CommandPolicy::Read::Nothing,
                                            .undo = CommandPolicy::Undo::Never,
                                            .cleanUp = false,
                                            .cancelRestoresUndo = false,
                                            .fileJob = true};

// Leaving exact mode: the editor's fractions become decimals in a long job that reads no
// operand and records nothing; a cancel changes nothing.
inline constexpr CommandPolicy kModeSwitch{.matrixOnly = false,
                                           .read = CommandPolicy::Read::Nothing,
                                           .undo = CommandPolicy::Undo::Never,
                                           .cleanUp = false,
                                           .cancelRestoresUndo = false};

} // namespace policy
} // namespace workspace
