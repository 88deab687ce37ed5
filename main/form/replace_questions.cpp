/*
 * Gets the user's consent before a save replaces an existing file and turns it into write options.
 * An empty result tells the caller to stop, after a refusal or after an inspection error already
 * shown. A read-only target with other names raises two questions, and both need a yes.
 */
#include "main/files/file_io.h"
#include "main/form/main.h"

namespace workspace {

std::optional<WriteOptions> TFormMain::askBeforeReplacing(const std::string& path)
{
    WriteTarget target;
    try {
        target = inspectTarget(path);
    } catch (const FileError& error) {
        ShowError(error.what());
        return std::nullopt;
    }
    const std::string name = shownPath(fileNameOf(path));
    WriteOptions options;
    if (target.readOnly) {
        if (!m_platform.confirm(name + " is read-only. Replace it anyway?", "Replace")) {
            return std::nullopt;
        }
        options.replaceReadOnly = true;
    }
    // The save replaces the file under this name; its other names go on showing the old one.
    if (target.otherNames > 0) {
        // The count leaves out the name being saved: 3 gives "3 other names (hard links), which
        // keep".
        const std::string others =
            target.otherNames == 1
                ? "another name (a hard link), which keeps"
                : std::to_string(target.otherNames) + " other names (hard links), which keep";
        if (!m_platform.confirm(name + " has " + others +
                                    " the old content: only this name gets the new one. Save "
                                    "anyway?",
                                "Save")) {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace workspace
