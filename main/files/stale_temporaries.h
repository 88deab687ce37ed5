// The temporary files that a crashed save left beside its target, and their removal.
#pragma once

#include <string>

namespace workspace {

// The name of a named temporary file for target's file name: ".NAME." and six letters or
// digits, as mkstemp makes them.
bool isTemporaryNameOf(const std::string& entry, const std::string& fileName);

// Removes from folder the temporary files of fileName (isTemporaryNameOf) that are regular
// files of this user last changed before the running process started: no save of a running
// program can still be writing them. Failures are ignored: this is housekeeping.
void removeStaleTemporaries(const std::string& folder, const std::string& fileName);

} // namespace workspace
