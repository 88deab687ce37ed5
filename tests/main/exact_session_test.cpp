// Sessions that hold exact values: the fractions as texts, marked exact, and the mode.
#include "exact_fixture.h"
#include "temp_folder.h"

#include "main/session/document.h"

#include <gtest/gtest.h>
#include <string>

namespace workspace {
namespace {

// Tests here save a session through the form and compare the file's text, or hand readSession a
// document written by hand. Both ways meet in the test that opens a saved file in a second form.
// The parameter is the decimal separator, so each test runs once with '.' and once with ','.
class ExactSessionTest : public ExactTest
{
protected:
    void saveAs(const std::string& name)
    {
        // The answer must be waiting before the click, because the save command asks the platform
        // for the file name while it runs. Saving reports failure through platform.errors(), so a
        // test that relies on the file checks that list itself.
        platform.answerSaveFile(folder.file(name));
        form->SaveSessionAs1Click();
    }

    // An exact matrix, an exact number and a matrix of doubles in the list; an exact editor.
    void fillSession()
    {
        form->EditName.setText("A");
        type(Texts{{"1/3", "-2"}, {"0", "22/7"}});
        form->BtnAddClick();
        form->EditName.setText("x");
        typeSingle(0);
        form->SGMatrix.setCell(0, 0, "-5/4");
        form->BtnAddClick();
        // Put into the list directly: a value added with BtnAddClick in exact mode is stored as
        // exact, as A and x are, and the tests also need a matrix of doubles beside them.
        ListItem& floating = form->LVMatrix.addItem();
        floating.setCaption("d");
        floating.setValue(makeMatrix({{0.1, 0.0}}));
        // Typed last, since the editor is saved as it stands. "abc" is no number on purpose: the
        // editor's cells are kept as raw texts, while the entries of a listed matrix have to be
        // numbers.
        type(Texts{{"1/2", "abc"}});
    }

    TempFolder folder{"tabulon-exact-session"};
};

// The whole file is compared, so key order, line breaks and number forms are all fixed. The same
// text is expected for both separators: the double 0.1 keeps its point even where the user types a
// comma. The matrix d has no "exact" key, so a matrix of doubles looks the same as it would
// without exact mode.
TEST_P(ExactSessionTest, ExactValuesAreWrittenAsTheirTexts)
{
    fillSession();
    saveAs("work.tabulon");
    // The streamed front() is evaluated just when the assertion fails, that is, when the list
    // holds at least one error, so an empty list does no harm.
    ASSERT_TRUE(platform.errors().empty()) << platform.errors().front();
    const std::string document = folder.read("work.tabulon");
    EXPECT_EQ(document,
              "{\"format\": \"tabulon-session\", \"version\": 1,\n"
              " \"matrices\": [\n"
              "  {\"name\": \"A\", \"exact\": true, \"rows\": 2, \"cols\": 2, \"entries\": [\n"
              "   [\"1/3\",\"-2\"],\n"
              "   [\"0\",\"22/7\"]]},\n"
              "  {\"name\": \"x\", \"exact\": true, \"single\": \"-5/4\"},\n"
              "  {\"name\": \"d\", \"rows\": 1, \"cols\": 2, \"entries\": [\n"
              "   [0.1,0]]}],\n"
              " \"editor\": {\"rows\": 1, \"cols\": 2, \"single\": false, \"exact\": true, "
              "\"cells\": [\n"
              "  [\"1/2\",\"abc\"]]},\n"
              " \"removeLessThan\": {\"auto\": true, \"eps\": \"0,000001\"}}\n");
}

TEST_P(ExactSessionTest, TheModeIsWrittenBesideSingle)
{
    type(Texts{{"1/2"}});
    saveAs("mode.tabulon");
    const std::string document = folder.read("mode.tabulon");
    // Exact mode leaves the version at 1; the mode is an extra key of the editor, not a new
    // format.
    EXPECT_NE(document.find("\"version\": 1,"), std::string::npos);
    EXPECT_NE(document.find("\"single\": false, \"exact\": true, \"cells\""), std::string::npos);
    // Switching the mode is a change of the session.
    EXPECT_FALSE(form->sessionModified());
    // The session was found unmodified just before, so the flag seen next can come from this
    // switch alone.
    form->CBExact.setChecked(false);
    EXPECT_TRUE(form->sessionModified());
}

TEST_P(ExactSessionTest, ASessionWithExactMatricesOpensExactly)
{
    fillSession();
    saveAs("work.tabulon");
    // The second form gets a platform of its own, so what it shows must come from the file and not
    // from anything the first form left behind.
    MemoryPlatform otherPlatform(platform.decimalSeparator());
    TFormMain other(otherPlatform);
    otherPlatform.answerOpenFile(folder.file("work.tabulon"));
    other.OpenSession1Click();
    ASSERT_TRUE(otherPlatform.errors().empty()) << otherPlatform.errors().front();
    EXPECT_TRUE(other.CBExact.checked());
    ASSERT_EQ(other.LVMatrix.count(), 3);
    const mathmatrix::MatrixObject& a = *other.LVMatrix.item(0)->value();
    ASSERT_TRUE(isExactMatrix(a));
    EXPECT_EQ(asExactMatrix(a).ToText(), "1/3;-2\r\n0;22/7");
    const mathmatrix::MatrixObject& x = *other.LVMatrix.item(1)->value();
    ASSERT_TRUE(isExactSingle(x));
    EXPECT_EQ(asExactSingle(x).text(), "-5/4");
    // The mode of the editor does not spread to the list: d stays a matrix of doubles although the
    // session opens in exact mode.
    EXPECT_TRUE(isMatrix(*other.LVMatrix.item(2)->value()));
    EXPECT_EQ(other.SGMatrix.cell(0, 0), "1/2");
    EXPECT_FALSE(other.sessionModified());
    // And computes with them exactly.
    other.LVMatrix.userSelect(other.LVMatrix.item(0));
    other.BtnDefClick();
    // The determinant of A is 1/3 * 22/7 - (-2) * 0 = 22/21. Had the entries passed through
    // doubles, this fraction would not come out.
    EXPECT_EQ(other.SGMatrix.cell(0, 0), "22/21");
}

// One refused document: a label for the trace, the JSON of its single matrix item, and the full
// error message expected.
struct RefusedDocument
{
    const char* name;
    const char* item;
    const char* message;
};

// A document whose exact values cannot be read is refused whole, never read as doubles.
TEST_P(ExactSessionTest, ExactEntriesThatCannotBeReadAreRefused)
{
    // The cases pair "exact" with the wrong kind of entry in both directions, for grids and for
    // singles. One puts "exact" after the entries, so the reader has to judge them by the key's
    // value even when it comes later.
    const RefusedDocument cases[] = {
        {"a fraction that is no number",
         R"({"name": "A", "exact": true, "rows": 1, "cols": 2, "entries": [["1/3", "1/0"]]})",
         "Line 2: an exact matrix holds \"1/0\", which is no number such as \"1/3\"."},
        {"numbers in an exact matrix",
         R"({"name": "A", "exact": true, "rows": 1, "cols": 1, "entries": [[0.5]]})",
         "Line 2: the entries of an exact matrix must be texts such as \"1/3\"."},
        {"exact said after number entries",
         R"({"name": "A", "rows": 1, "cols": 1, "entries": [[0.5]], "exact": true})",
         "Line 2: the entries of an exact matrix must be texts such as \"1/3\"."},
        {"texts without exact", R"({"name": "A", "rows": 1, "cols": 1, "entries": [["1/3"]]})",
         "Line 2: a matrix entry must be a number."},
        {"texts in a matrix said not to be exact",
         R"({"name": "A", "exact": false, "rows": 1, "cols": 1, "entries": [["1/3"]]})",
         "Line 2: a matrix entry must be a number."},
        {"a number single in an exact item", R"({"name": "x", "exact": true, "single": 0.5})",
         "Line 2: an exact matrix's \"single\" must be a text such as \"-1/3\"."},
        {"exact that is no boolean", R"({"name": "x", "exact": 1, "single": 0.5})",
         "Line 2: \"exact\" must be true or false."},
        {"a text single without exact", R"({"name": "x", "single": "1/3"})",
         "Line 2: \"single\" must be a number."},
    };
    for (const RefusedDocument& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string document =
            std::string("{\"format\": \"tabulon-session\", \"version\": 1, \"matrices\": [\n") +
            c.item +
            "],\n \"editor\": {\"rows\": 1, \"cols\": 1, \"single\": false, \"cells\": "
            "[[\"\"]]},\n \"removeLessThan\": {\"auto\": true, \"eps\": \"0,000001\"}}\n";
        EXPECT_TRUE(throwsExactly<SessionError>([&] { readSession(document); }, c.message));
    }
}

// An exponent makes a short text a long number: "1e99999" is 8 bytes of file and 100000
// digits of memory, so a small file could ask for more memory than the computer has.
TEST_P(ExactSessionTest, ExponentsCannotMakeAShortFileTakeHugeMemory)
{
    const auto document = [](const std::string& entry, int count) {
        std::string row = "\"" + entry + "\"";
        for (int i = 1; i < count; ++i)
            row += ",\"" + entry + "\"";
        return R"({"format": "tabulon-session", "version": 1, "matrices": [
            {"name": "A", "exact": true, "rows": 1, "cols": )" +
               std::to_string(count) + R"(, "entries": [[)" + row + R"(]]}],
            "editor": {"rows": 1, "cols": 1, "single": false, "cells": [[""]]},
            "removeLessThan": {"auto": true, "eps": "0,000001"}})";
    };
    // 101 such entries stand for 10.1 million digits: refused, for large and small values.
    for (const char* entry : {"1e99999", "-3.5E-99999"}) {
        SCOPED_TRACE(entry);
        EXPECT_TRUE(throwsExactly<SessionError>(
            [&] { readSession(document(entry, 101)); },
            "Line 2: the exponents of the exact values stand for more than 10000000 digits; "
            "write them as fractions such as \"1/3\"."));
    }
    // Exponents that cost little are read as before.
    const Session session = readSession(document("1.5e3", 2000));
    ASSERT_EQ(session.matrices.size(), 1u);
    // The last of the 2000 entries is looked at, to show that the row was read to its end.
    EXPECT_EQ(asExactMatrix(*session.matrices[0].value).at(0, 1999).text(), "1500");
    // Just inside the limit: 100 entries of 100000 digits make 10000000, which is not more than
    // 10000000, while 101 make 10100000. The numerator of 1e99999 is a 1 and 99999 zeros, hence
    // 100000 characters.
    EXPECT_EQ(asExactMatrix(*readSession(document("1e99999", 100)).matrices[0].value)
                  .at(0, 99)
                  .numeratorText()
                  .size(),
              100000u);
}

// JSON keys may come in any order, so entries have to be held until "rows", "cols" and "exact" are
// known. Reading also reduces fractions: "-4/6" becomes -2/3. The last check gives a document with
// no matrices or editor at all, and still expects the version to be the complaint.
TEST_P(ExactSessionTest, EntriesBeforeTheExactKeyAreReadAllTheSame)
{
    const Session session = readSession(
        R"({"format": "tabulon-session", "version": 1, "matrices": [
            {"entries": [["1/3", "-4/6"]], "rows": 1, "cols": 2, "exact": true, "name": "A"},
            {"single": "7/3", "exact": true, "name": "x"}],
            "editor": {"exact": true, "rows": 1, "cols": 1, "single": false, "cells": [["1/2"]]},
            "removeLessThan": {"auto": true, "eps": "0,000001"}})");
    ASSERT_EQ(session.matrices.size(), 2u);
    EXPECT_EQ(asExactMatrix(*session.matrices[0].value).ToText(), "1/3;-2/3");
    EXPECT_EQ(asExactSingle(*session.matrices[1].value).text(), "7/3");
    // This is the editor's own "exact" key, separate from those of the matrices.
    EXPECT_TRUE(session.exact);
    // A later version is refused as before.
    EXPECT_TRUE(throwsExactly<SessionError>(
        [] { readSession(R"({"format": "tabulon-session", "version": 2})"); },
        "This session was written by a newer version of Tabulon."));
}

INSTANTIATE_TEST_SUITE_P(Locales, ExactSessionTest, ::testing::Values('.', ','), localeName);

} // namespace
} // namespace workspace
