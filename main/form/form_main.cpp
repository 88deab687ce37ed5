/*
 * Sets the form up and tears it down: the constructor connects control events to their handlers
 * and installs the random clock, and FormDestroy releases the operands, the stored values and the
 * Undo and Redo values. m_destroyed keeps the destructor from running FormDestroy a second time.
 */
#include "main/form/main.h"
#include "mathmatrix/random.h"

namespace workspace {

TFormMain::TFormMain(Platform& platform) : m_platform(platform)
{
    CSpinEditMatrixRows.onChange = [this] { CSpinEditMatrixRowsChange(); };
    CSpinEditMatrixCols.onChange = [this] { CSpinEditMatrixColsChange(); };
    LVMatrix.onItemChange = [this](ListItem* item) { LVMatrixChange(item); };
    std::vector<std::string> functions;
    for (const FunctionEntry& entry : functionCatalogue())
        functions.push_back(entry.name);
    ComBOperation.setItems(std::move(functions));
    // Random fills reseed from the platform's clock, so tests decide what they draw.
    mathmatrix::SetRandomClock([&platform] { return platform.clockSeconds(); });
    // Taken after the set-up, so that later changes are measured against the finished starting
    // state.
    m_savedMark = currentMark();
}

TFormMain::~TFormMain()
{
    if (!m_destroyed) {
        FormDestroy();
    }
    // The installed clock refers to the platform by reference, so it is removed before that
    // reference can dangle.
    mathmatrix::SetRandomClock({});
}

void TFormMain::FormDestroy()
{
    FirstOperand.reset();
    SecondOperand.reset();
    for (int i = 0; i < LVMatrix.count(); ++i) {
        LVMatrix.item(i)->setValue(nullptr);
    }
    UndoValue.reset();
    RedoValue.reset();
    m_destroyed = true;
}

} // namespace workspace
