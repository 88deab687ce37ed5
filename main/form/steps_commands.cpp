#include "main/controls/values.h"
#include "main/form/command.h"
#include "main/form/main.h"

#include <memory>

namespace workspace {

namespace {

// A step's matrix replaces the editor's value like a table from outside: the editor (also a
// single number) is recorded for Undo first; quick, and shown as it is.
constexpr CommandPolicy kStepMatrix{.matrixOnly = false, .longJob = false, .cleanUp = false};

} // namespace

void TFormMain::StepsPutIntoEditorClick(const mathmatrix::MatrixObject& value)
{
    runCommand(kStepMatrix, {.what = "Put into editor",
                             .compute = [&value](mathmatrix::MatrixObject*,
                                                 const mathmatrix::Progress&) -> Command::Value {
                                 return copyValue(value);
                             }});
}

} // namespace workspace
