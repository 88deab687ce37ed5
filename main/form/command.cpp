/*
 * Runs a command as its policy describes, so that the commands themselves supply only their work.
 * The operand is read, recorded for Undo and passed to compute; the result then goes to deliver or
 * to the editor. The steps are lambdas sharing the operand and the Undo state by reference, which
 * lets the cancel handler see how far the command came. A cancel returns early, and the other ways
 * to the end pass the clean-up test.
 */
#include "main/form/command.h"

#include "exact/errors.h"
#include "main/controls/values.h"
#include "main/form/main.h"

#include <memory>
#include <string>
#include <utility>

namespace workspace {

using mathmatrix::MatrixObject;
using mathmatrix::Progress;
using Read = CommandPolicy::Read;
using Undo = CommandPolicy::Undo;

void TFormMain::runCommand(const CommandPolicy& policy, const Command& command)
{
    if (policy.matrixOnly && CBSingle.checked()) {
        return;
    }
    std::unique_ptr<MatrixObject> owned;
    MatrixObject* operand = nullptr;
    // owned keeps an operand read here alive to the end of the command; a given one stays the
    // caller's.
    const auto read = [&] {
        owned = ReadEditor();
        operand = owned.get();
    };
    if (policy.read == Read::BeforeGuard) {
        read();
    } else if (policy.read == Read::Given) {
        operand = command.given;
    }
    // Kept aside so that a cancel can put it back.
    std::unique_ptr<MatrixObject> previousUndo;
    bool recorded = false;
    const auto record = [&] {
        if (!operand) {
            return; // Read::Nothing: nothing to record
        }
        // A copy is recorded because compute may change the operand in place.
        previousUndo = std::exchange(UndoValue, copyValue(*operand));
        recorded = true;
    };
    if (policy.undo == Undo::BeforeGuard) {
        record();
    }

    const auto block = [&] {
        if (policy.read == Read::InGuard) {
            read();
        }
        if (policy.undo == Undo::BeforeComputing) {
            record();
        }
        if (!command.compute) {
            return;
        }
        if (command.prepare) {
            command.prepare(operand);
        }
        Command::Value result;
        const auto job = [&](const Progress& progress) {
            // The exact library's cancel is one of its own; the commands know the other.
            try {
                result = command.compute(operand, progress);
            } catch (const exact::Cancelled&) {
                // With one type for both libraries, the single handler below serves either cancel.
                throw mathmatrix::Cancelled();
            }
        };
        if (policy.longJob) {
            std::string what = command.what;
            if (command.describe) {
                what = command.describe(operand);
            } else if (operand) {
                what = jobText(command.what, *operand);
            }
            if (policy.fileJob) {
                // The job may outlive this call: it owns its compute and its result's slot.
                auto slot = std::make_shared<Command::Value>();
                m_platform.runFileJob(what,
                                      [slot, compute = command.compute](const Progress& progress) {
                                          *slot = compute(nullptr, progress);
                                      });
                result = std::move(*slot);
            } else {
                m_platform.runLong(what, job);
            }
        } else {
            job(Progress{});
        }
        // A throw from compute skips this record. The operand must still hold its old value here,
        // so a compute that changes it in place needs an earlier record.
        if (policy.undo == Undo::AfterSuccess && operand) {
            UndoValue = copyValue(*operand);
        }
        if (command.deliver) {
            command.deliver(std::move(result));
        } else {
            ShowValue(command.showsOperand ? operand : result.get());
        }
    };
    bool completed = true;
    try {
        if (policy.guarded) {
            completed = runGuarded(block);
        } else {
            block();
        }
    } catch (const mathmatrix::Cancelled&) {
        // Without a record previousUndo is null, and moving it back would wipe the UndoValue.
        if (policy.cancelRestoresUndo && recorded) {
            UndoValue = std::move(previousUndo);
        }
        if (command.onCancel) {
            command.onCancel();
        }
        return;
    }
    // completed is what runGuarded reported, or true for an unguarded block that did not throw.
    // After a caught error kInverse still cleans up, while kFunction does not.
    if (policy.cleanUp && (completed || policy.cleanUpOnError)) {
        autoCleanUp(command.determinantScale ? command.determinantScale() : std::nullopt);
    }
}

} // namespace workspace
