// Damaged session documents are refused with what is wrong and on which line, alike for every
// size of the reader's window.
#include "main/session/document.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace workspace {
namespace {

// A valid document with its four parts replaceable, one per line (the first line is 1).
std::string documentWith(const std::string& matrices, const std::string& editor,
                         const std::string& clean,
                         const std::string& head = R"("format": "tabulon-session", "version": 1)")
{
    return "{" + head + ",\n\"matrices\": " + matrices + ",\n\"editor\": " + editor +
           ",\n\"removeLessThan\": " + clean + "}\n";
}

const std::string kMatrices =
    R"([{"name": "A", "rows": 2, "cols": 2, "entries": [[1, 2], [3, 4]]}])";
// Cells are texts, not numbers, so "x" is as valid here as "1".
const std::string kEditor = R"({"rows": 1, "cols": 2, "single": false, "cells": [["1", "x"]]})";
// The threshold is a text too, written with a decimal comma.
const std::string kClean = R"({"auto": true, "eps": "0,000001"})";

std::string withMatrices(const std::string& matrices)
{
    return documentWith(matrices, kEditor, kClean);
}
std::string withEditor(const std::string& editor)
{
    return documentWith(kMatrices, editor, kClean);
}

// One damaged document and the message it must bring.
struct Refusal
{
    // Printed with a failed check to tell which row of the table it belongs to. It points to a
    // string literal, so copies of a Refusal can share it.
    const char* name;
    // Raw bytes, which may include NUL. The Binary case therefore passes its length of 6, as the
    // literal alone would end at its first NUL.
    std::string document;
    std::string message; // the whole message, or its start when it ends with "..."
};

// The cases run from the format and version through matrices, editor and clean-up to broken JSON.
// Key order matters in some: ColsAfterEntries gives "cols": 3 after a row of 2 and must still be
// refused, and NewerVersionFirst puts the version before the format. RowsDisagree gives no sizes,
// so its first row sets the width of 3 that the second one misses.
const std::vector<Refusal>& refusals()
{
    // Built once, on the first call, and shared by reference afterwards. Messages ending in "..."
    // leave open the detail that follows the parenthesis, so the table does not depend on its
    // wording.
    static const std::vector<Refusal> table = {
        {"Empty", "", "This is not a Tabulon session."},
        {"Binary", std::string("PK\x03\x04\0\0", 6), "This is not a Tabulon session."},
        {"Array", "[1, 2]", "This is not a Tabulon session."},
        {"OtherFormat", R"({"format": "spreadsheet", "version": 1})",
         "This is not a Tabulon session."},
        {"FormatNotText", R"({"format": 1})", "This is not a Tabulon session."},
        {"NoFormat", documentWith(kMatrices, kEditor, kClean, R"("version": 1)"),
         "This is not a Tabulon session."},
        {"NewerVersion",
         documentWith(kMatrices, kEditor, kClean, R"("format": "tabulon-session", "version": 2)"),
         "This session was written by a newer version of Tabulon."},
        {"NewerVersionFirst",
         documentWith(kMatrices, kEditor, kClean, R"("version": 7, "format": "tabulon-session")"),
         "This session was written by a newer version of Tabulon."},
        {"VersionText",
         documentWith(kMatrices, kEditor, kClean, R"("format": "tabulon-session", "version": "1")"),
         "Line 1: \"version\" must be a whole number, 1 or greater."},
        {"NoVersion", documentWith(kMatrices, kEditor, kClean, R"("format": "tabulon-session")"),
         "Line 4: the session has no \"version\"."},
        {"RowTooShort",
         withMatrices(R"([{"name": "A", "rows": 2, "cols": 3, "entries": [[1, 2, 3], [4, 5]]}])"),
         "Line 2: a matrix row has 2 entries, 3 expected."},
        {"RowsDisagree", withMatrices(R"([{"name": "A", "entries": [[1, 2, 3], [4, 5]]}])"),
         "Line 2: a matrix row has 2 entries, 3 expected."},
        {"TooFewRows",
         withMatrices(R"([{"name": "A", "rows": 3, "cols": 1, "entries": [[1], [2]]}])"),
         "Line 2: a matrix has 2 rows, 3 expected."},
        {"ColsAfterEntries",
         withMatrices(R"([{"name": "A", "rows": 1, "entries": [[1, 2]], "cols": 3}])"),
         "Line 2: a matrix row has 2 entries, 3 expected."},
        {"SizeTooLarge",
         withMatrices(R"([{"name": "A", "rows": 10001, "cols": 1, "entries": []}])"),
         "Line 2: \"rows\" of a matrix must be a whole number from 0 to 10000."},
        {"SizeNegative", withMatrices(R"([{"name": "A", "rows": 1, "cols": -1, "entries": [[]]}])"),
         "Line 2: \"cols\" of a matrix must be a whole number from 0 to 10000."},
        {"SizeNotWhole",
         withMatrices(R"([{"name": "A", "rows": 1.0, "cols": 1, "entries": [[1]]}])"),
         "Line 2: \"rows\" of a matrix must be a whole number from 0 to 10000."},
        {"EntryText", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [["1"]]}])"),
         "Line 2: a matrix entry must be a number."},
        {"EntryNull", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [[null]]}])"),
         "Line 2: a matrix entry must be a number."},
        {"RowNotList", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [1]}])"),
         "Line 2: a matrix row must be a list of numbers."},
        {"NaN", withMatrices(R"([{"name": "A", "rows": 1, "cols": 1, "entries": [[NaN]]}])"),
         "Line 2: this is not valid JSON (..."},
        {"Infinity", withMatrices(R"([{"name": "A", "single": -Infinity}])"),
         "Line 2: this is not valid JSON (..."},
        {"BeyondDoubles", withMatrices(R"([{"name": "A", "single": 1e309}])"),
         "Line 2: a number is beyond the range of doubles (..."},
        {"NoName", withMatrices(R"([{"rows": 1, "cols": 1, "entries": [[1]]}])"),
         "Line 2: a matrix has no \"name\"."},
        {"NameNumber", withMatrices(R"([{"name": 5, "single": 1}])"),
         "Line 2: \"name\" must be a text."},
        {"NoValue", withMatrices(R"([{"name": "A"}])"),
         "Line 2: a matrix has neither \"entries\" nor \"single\"."},
        {"BothValues",
         withMatrices(R"([{"name": "A", "single": 1, "rows": 0, "cols": 0, "entries": []}])"),
         "Line 2: a matrix has both \"single\" and \"entries\"."},
        {"NoRows", withMatrices(R"([{"name": "A", "cols": 1, "entries": [[1]]}])"),
         "Line 2: a matrix has no \"rows\"."},
        {"DuplicateKey",
         withMatrices(R"([{"name": "A", "rows": 1, "rows": 1, "cols": 1, "entries": [[1]]}])"),
         "Line 2: \"rows\" appears twice."},
        {"MatricesObject", withMatrices("{}"), "Line 2: \"matrices\" must be a list of matrices."},
        {"ItemNumber", withMatrices("[5]"), "Line 2: each item of \"matrices\" must be an object."},
        {"EditorTooSmall", withEditor(R"({"rows": 0, "cols": 1, "single": false, "cells": []})"),
         "Line 3: \"rows\" of the editor must be a whole number from 1 to 10000."},
        {"EditorRowShort",
         withEditor(R"({"rows": 2, "cols": 2, "single": false, "cells": [["1", "2"], ["3"]]})"),
         "Line 3: an editor row has 1 cells, 2 expected."},
        {"EditorRowsMissing",
         withEditor(R"({"rows": 2, "cols": 1, "single": false, "cells": [["1"]]})"),
         "Line 3: the editor has 1 rows of cells, 2 expected."},
        {"EditorCellNumber",
         withEditor(R"({"rows": 1, "cols": 1, "single": false, "cells": [[1]]})"),
         "Line 3: an editor cell must be a text."},
        {"EditorSingleText",
         withEditor(R"({"rows": 1, "cols": 1, "single": "no", "cells": [["1"]]})"),
         "Line 3: \"single\" of the editor must be true or false."},
        {"EditorSingleTooLarge",
         withEditor(R"({"rows": 1, "cols": 2, "single": true, "cells": [["1", "2"]]})"),
         "Line 3: the editor holds a single number but is 1 x 2."},
        {"EditorNoCells", withEditor(R"({"rows": 1, "cols": 1, "single": false})"),
         "Line 3: the editor has no \"cells\"."},
        {"NoEditor",
         "{\"format\": \"tabulon-session\", \"version\": 1,\n\"matrices\": [],\n"
         "\"removeLessThan\": {\"auto\": true, \"eps\": \"1\"}}",
         "Line 3: the session has no \"editor\"."},
        {"CleanNoEps", documentWith(kMatrices, kEditor, R"({"auto": true})"),
         "Line 4: \"removeLessThan\" has no \"eps\"."},
        {"CleanAutoNumber", documentWith(kMatrices, kEditor, R"({"auto": 1, "eps": "1"})"),
         "Line 4: \"auto\" must be true or false."},
        {"CutOff", withMatrices(kMatrices).substr(0, 80),
         "Line 2: the session ends too early; the file may be cut off."},
        {"TrailingText", withMatrices(kMatrices) + "}", "Line 5: this is not valid JSON (..."},
        {"BrokenUtf8",
         withMatrices(R"([{"name": "A)"
                      "\xC3\x28"
                      R"(", "single": 1}])"),
         "Line 2: this is not valid JSON (..."},
    };
    return table;
}

// The reader's window: the usual one, which holds each document whole, and windows so small
// that the documents are cut at every place where a window may end.
std::vector<std::pair<Refusal, std::size_t>> cases()
{
    std::vector<std::pair<Refusal, std::size_t>> all;
    for (const std::size_t window : {kSessionWindowBytes, std::size_t{1}, std::size_t{7}})
        for (const Refusal& refusal : refusals())
            all.emplace_back(refusal, window);
    return all;
}

// Every window refuses alike.
TEST(SessionFile, DamagedDocumentsAreRefusedWithWhatAndWhere)
{
    for (const auto& [refusal, window] : cases()) {
        SCOPED_TRACE(refusal.name);
        SCOPED_TRACE("window of " + std::to_string(window) + " bytes");
        std::string message = "nothing thrown";
        try {
            readSession(refusal.document, {}, window);
        } catch (const SessionError& error) {
            message = error.what();
        }
        const std::string& expected = refusal.message;
        if (expected.ends_with("...")) {
            EXPECT_TRUE(message.starts_with(expected.substr(0, expected.size() - 3))) << message;
        } else {
            EXPECT_EQ(message, expected);
        }
    }
}

// Were the base document itself refused, the cases above could pass or fail for a reason that has
// nothing to do with their damage.
TEST(SessionFile, TheBaseDocumentOfTheRefusalsIsValid)
{
    const Session session = readSession(withMatrices(kMatrices));
    ASSERT_EQ(session.matrices.size(), 1u);
    // The column comes first: (1, 0) is the second cell of the first row.
    EXPECT_EQ(session.cells->get(1, 0), "x");
}

// Sizes promise 10000 x 10000 entries, the document holds one row: reading makes room only for
// what the rest of the document can hold, and refuses it.
TEST(SessionFile, ShortDocumentPromisingHugeSizesIsRefused)
{
    std::string entries = "[";
    // The row has exactly the 10000 entries that "cols" promises, so its width is right and the
    // row count, 1 instead of 10000, is what remains wrong.
    for (int c = 0; c < 10000; ++c)
        entries += c == 0 ? "0" : ",0";
    entries += "]";
    // As doubles, the promised entries would take 800,000,000 bytes, while the row is a text of
    // about 20,000 characters.
    const std::string document = withMatrices(
        R"([{"name": "A", "rows": 10000, "cols": 10000, "entries": [)" + entries + "]}])");
    EXPECT_THROW(readSession(document), SessionError);
}

// Without "rows" and "cols" there is no declared size to refuse, so the limit has to be applied
// while counting the rows themselves.
TEST(SessionFile, RowsBeyondTheLimitAreRefusedAsTheyCome)
{
    std::string rows;
    // The loop includes 10000, which makes 10001 rows, one more than the limit. Empty rows keep
    // the document small and agree with each other in width.
    for (int r = 0; r <= 10000; ++r)
        rows += r == 0 ? "[]" : ",[]";
    try {
        readSession(withMatrices(R"([{"name": "A", "entries": [)" + rows + "]}])"));
        // FAIL records the failure and returns from the test, so an accepted document does not
        // reach the handler.
        FAIL() << "accepted";
    } catch (const SessionError& error) {
        EXPECT_EQ(std::string(error.what()), "Line 2: a matrix has more than 10000 rows.");
    }
}

} // namespace
} // namespace workspace
