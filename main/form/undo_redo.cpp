/*
 * Gives the editor one level of undo and redo. A click saves the editor's content in the opposite
 * slot before showing the stored value, so repeated clicks swap two states; UndoValue goes first
 * when both are set.
 */
#include "main/form/main.h"

namespace workspace {

void TFormMain::Undo1Click()
{
    if (UndoValue) {
        RedoValue = ReadEditor();
        ShowValue(UndoValue.get());
        UndoValue.reset();
    } else if (RedoValue) {
        UndoValue = ReadEditor();
        ShowValue(RedoValue.get());
        RedoValue.reset();
    }
}

void TFormMain::File1Click()
{
    Paste1.setEnabled(m_platform.clipboardHasText());
    PasteTable1.setEnabled(Paste1.enabled());
    if (UndoValue || RedoValue) {
        Undo1.setEnabled(true);
        Undo1.setCaption(UndoValue ? "Undo" : "Redo");
    } else {
        Undo1.setEnabled(false);
        Undo1.setCaption("Undo");
    }
}

} // namespace workspace
