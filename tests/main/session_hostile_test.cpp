// Hostile session documents: NUL bytes anywhere, nesting beyond the format's own levels and
// beyond 1000 levels inside unknown keys, long runs of blanks. Each is refused (or read) alike
// for every size of the reader's window, and refused where it starts, without reading on.
#include "session_source.h"

#include "main/session/document.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace workspace {
namespace {

// A valid session over four lines, a part of it replaced.
std::string sessionWith(const std::string& unknown = "0", const std::string& entries = "[[1, 2]]",
                        const std::string& cells = R"([["a", "b"]])")
{
    return "{\"format\": \"tabulon-session\", \"version\": 1, \"x\": " + unknown +
           ",\n\"matrices\": [{\"name\": \"A\", \"rows\": 1, \"cols\": 2, \"entries\": " + entries +
           "}],\n\"editor\": {\"rows\": 1, \"cols\": 2, \"single\": false, \"cells\": " + cells +
           "},\n\"removeLessThan\": {\"auto\": true, \"eps\": \"0,1\"}}\n";
}

const std::size_t kWindows[] = {kSessionWindowBytes, 1, 7};

std::string refusalOf(const std::string& document, std::size_t window,
                      const mathmatrix::Progress& progress = {})
{
    try {
        readSession(document, progress, window);
    } catch (const SessionError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(SessionHostile, TheBaseSessionIsValid)
{
    for (const std::size_t window : kWindows)
        EXPECT_EQ(refusalOf(sessionWith(), window), "accepted");
}

// A NUL byte is refused wherever it is, also after a whole valid session (where a reader that
// takes NUL for the end of its input would stop and accept).
TEST(SessionHostile, NulByteAnywhereIsRefused)
{
    const std::string nul(1, '\0');
    const std::string base = sessionWith();
    const std::string kRefused = "the session holds a NUL byte, which no text holds.";
    struct Case
    {
        const char* name;
        std::string document;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"AfterTheSession", base + nul + " {\"more\": 1}", "Line 5: " + kRefused},
        {"AtTheEnd", base + nul, "Line 5: " + kRefused},
        {"InAName", sessionWith().replace(base.find("\"A\""), 3, "\"A" + nul + "\""),
         "Line 2: " + kRefused},
        {"BetweenTokens", sessionWith("0" + nul), "Line 1: " + kRefused},
        {"InARow", sessionWith("0", "[[1," + nul + "2]]"), "Line 2: " + kRefused},
        {"InACell", sessionWith("0", "[[1, 2]]", "[[\"a\", \"" + nul + "\"]]"),
         "Line 3: " + kRefused},
        {"InAnUnknownText", sessionWith("\"x" + nul + "\""), "Line 1: " + kRefused},
        {"BeforeTheFormat", nul + base, "This is not a Tabulon session."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const std::size_t window : kWindows) {
            SCOPED_TRACE(window);
            EXPECT_EQ(refusalOf(test.document, window), test.message);
        }
    }
}

// A backslash outside a text (which simdjson takes as escaping the '"' after it) before bytes
// that are not UTF-8: the first fault is named, whichever window holds both.
TEST(SessionHostile, ABackslashOutsideATextIsTheFirstFault)
{
    const std::string document =
        "{\"format\": \"tabulon-session\", \"version\": 1, \\\"x\": 1,\n\"y\": \"\xff\"}";
    for (const std::size_t window : kWindows) {
        SCOPED_TRACE(window);
        EXPECT_EQ(refusalOf(document, window),
                  "Line 1: this is not valid JSON (a key is missing or not a text).");
    }
}

// Faults right at a place where a window may end, in windows of every size: a key that waits
// for its ':' across a window before bytes that are not UTF-8, a bad escape in a key or a text
// just before a window ends, a document cut off after a key.
TEST(SessionHostile, FaultsWhereAWindowEndsAreNamedAlike)
{
    const std::string head = "{\"format\": \"tabulon-session\", \"version\": 1,\n";
    struct Case
    {
        const char* name;
        std::string document;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"KeyBeforeBadUtf8", head + "\"x\" \n : \xff 1}",
         "Line 3: this is not valid JSON (bytes that are not UTF-8)."},
        {"BadEscapeInAKey", head + "\"si\\ngle\": 1, \"a\\q\": 2}",
         "Line 2: this is not valid JSON (a text holds a bad escape)."},
        {"BadEscapeInAText", head + "\"x\": \"a\\q\" }",
         "Line 2: this is not valid JSON (a text holds a bad escape)."},
        {"CutOffAfterAKey", head + "\"matrices\"",
         "Line 2: the session ends too early; the file may be cut off."},
        {"CutOffAfterAKeyAndBlanks", head + "\"matrices\" \n ",
         "Line 3: the session ends too early; the file may be cut off."},
        {"EmptyRowOverTwoLines", sessionWith("0", "[[\n ]]"),
         "Line 3: a matrix row has 0 entries, 2 expected."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const std::size_t window : {kSessionWindowBytes, std::size_t{1}, std::size_t{2},
                                         std::size_t{3}, std::size_t{5}, std::size_t{13}}) {
            SCOPED_TRACE(window);
            EXPECT_EQ(refusalOf(test.document, window), test.message);
        }
    }
}

// A UTF-8 byte-order mark, which some editors write, is skipped at the start, and only there.
TEST(SessionHostile, AByteOrderMarkIsSkippedAtTheStart)
{
    const std::string mark = "\xEF\xBB\xBF";
    for (const std::size_t window : kWindows) {
        SCOPED_TRACE(window);
        EXPECT_EQ(refusalOf(mark + sessionWith(), window), "accepted");
        EXPECT_EQ(refusalOf(mark, window), "This is not a Tabulon session.");
        EXPECT_EQ(refusalOf(mark + mark + sessionWith(), window), "This is not a Tabulon session.");
        EXPECT_EQ(refusalOf(sessionWith(mark), window),
                  "Line 1: this is not valid JSON (a value is missing or misspelled).");
    }
}

// An array or object where a row holds numbers or texts is one level more than the format
// has: refused there, whatever follows.
TEST(SessionHostile, NestingBeyondTheFormatIsRefusedAtTheFirstExtraLevel)
{
    struct Case
    {
        const char* name;
        std::string document;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"ListInARow", sessionWith("0", "[[1, [2]]]"),
         "Line 2: a matrix row is nested too deeply: its entries must be numbers."},
        {"ObjectInARow", sessionWith("0", "[[{\"a\": 1}, 2]]"),
         "Line 2: a matrix row is nested too deeply: its entries must be numbers."},
        {"ListInACellRow", sessionWith("0", "[[1, 2]]", "[[\"a\", [\"b\"]]]"),
         "Line 3: an editor row is nested too deeply: its cells must be texts."},
        {"DeepListInARow", sessionWith("0", "[[" + std::string(5000, '[')),
         "Line 2: a matrix row is nested too deeply: its entries must be numbers."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const std::size_t window : kWindows) {
            SCOPED_TRACE(window);
            EXPECT_EQ(refusalOf(test.document, window), test.message);
        }
    }
}

// 50 MB of '[' after the first extra level: the refusal comes in the first window, without
// reading the rest (each window reports its progress once).
TEST(SessionHostile, ANestingBombIsRefusedInItsFirstWindow)
{
    const std::string document = sessionWith("0", "[[" + std::string(50 << 20, '['));
    int reports = 0;
    EXPECT_EQ(refusalOf(document, kSessionWindowBytes,
                        [&reports](double) {
                            ++reports;
                            return true;
                        }),
              "Line 2: a matrix row is nested too deeply: its entries must be numbers.");
    EXPECT_LE(reports, 2);
}

// Inside an unknown key, anything nests up to 1000 levels, the root's included; one more is
// refused where it opens.
TEST(SessionHostile, UnknownKeysNestUpTo1000Levels)
{
    const auto arrays = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    std::string objects;
    for (int i = 0; i < 999; ++i)
        objects += "{\"a\": ";
    objects += '1';
    objects.append(999, '}');
    const std::string kTooDeep =
        "Line 1: the session is nested too deeply (more than 1000 levels).";
    for (const std::size_t window : kWindows) {
        SCOPED_TRACE(window);
        EXPECT_EQ(refusalOf(sessionWith(arrays(999)), window), "accepted");
        EXPECT_EQ(refusalOf(sessionWith(objects), window), "accepted");
        EXPECT_EQ(refusalOf(sessionWith(arrays(1000)), window), kTooDeep);
        EXPECT_EQ(refusalOf(sessionWith("{\"a\": " + objects + "}"), window), kTooDeep);
        EXPECT_EQ(refusalOf(sessionWith(std::string(1 << 20, '[')), window), kTooDeep);
    }
}

// Long runs of blanks of every kind, between any two tokens: skipped, the lines counted.
TEST(SessionHostile, LongRunsOfBlanksAreSkipped)
{
    std::string blanks;
    for (int i = 0; i < (1 << 20); ++i)
        blanks += " \t\r "[i % 4];
    const std::string document =
        blanks + "{\"format\":" + blanks + "\"tabulon-session\"" + blanks +
        ",\"version\": 1,\n\"matrices\": [{\"name\": \"A\", \"rows\":" + blanks +
        "1, \"cols\": 1, \"entries\": [[" + blanks + "7" + blanks + "]]}],\n\n\n" + blanks +
        "\"editor\": {\"rows\": 1, \"cols\": 1, \"single\": false, "
        "\"cells\": [[\"a\"]]},\n\"removeLessThan\": {\"auto\": true, "
        "\"eps\": \"0,1\"}" +
        blanks + "}" + blanks;
    for (const std::size_t window : {kSessionWindowBytes, std::size_t{4096}}) {
        SCOPED_TRACE(window);
        const Session session = readSession(document, {}, window);
        EXPECT_EQ(matrixOf(session, 0).Entries[0][0], 7.0);
        EXPECT_EQ(session.cells->get(0, 0), "a");
        // The line of a fault after them is counted through them.
        EXPECT_EQ(refusalOf(document.substr(0, document.size() - blanks.size()) + "]", window),
                  "Line 6: this is not valid JSON (something follows the end of the document).");
    }
}

// Blanks between every two tokens, a key and its ':' included: windows of every size, cut in
// every run, read the same session.
TEST(SessionHostile, BlanksBetweenEveryTwoTokensReadAlike)
{
    const std::string b = " \n\t\r ";
    const std::string document =
        b + "{" + b + "\"format\"" + b + ":" + b + "\"tabulon-session\"" + b + "," + b +
        "\"version\"" + b + ":" + b + "1" + b + "," + b + "\"x\"" + b + ":" + b + "[" + b + "true" +
        b + "," + b + "null" + b + "," + b + "{" + b + "}" + b + "]" + b + "," + b +
        "\"matrices\"" + b + ":" + b + "[" + b + "{" + b + "\"name\"" + b + ":" + b + "\"A\"" + b +
        "," + b + "\"rows\"" + b + ":" + b + "1" + b + "," + b + "\"cols\"" + b + ":" + b + "2" +
        b + "," + b + "\"entries\"" + b + ":" + b + "[" + b + "[" + b + "1.5" + b + "," + b +
        "-0.0" + b + "]" + b + "]" + b + "}" + b + "]" + b + "," + b + "\"editor\"" + b + ":" + b +
        "{" + b + "\"rows\"" + b + ":" + b + "1" + b + "," + b + "\"cols\"" + b + ":" + b + "1" +
        b + "," + b + "\"single\"" + b + ":" + b + "false" + b + "," + b + "\"cells\"" + b + ":" +
        b + "[" + b + "[" + b + "\"a b\"" + b + "]" + b + "]" + b + "}" + b + "," + b +
        "\"removeLessThan\"" + b + ":" + b + "{" + b + "\"auto\"" + b + ":" + b + "true" + b + "," +
        b + "\"eps\"" + b + ":" + b + "\"0,1\"" + b + "}" + b + "}" + b;
    for (const std::size_t window : {kSessionWindowBytes, std::size_t{1}, std::size_t{2},
                                     std::size_t{3}, std::size_t{5}, std::size_t{11}}) {
        SCOPED_TRACE(window);
        const Session session = readSession(document, {}, window);
        ASSERT_EQ(session.matrices.size(), 1u);
        EXPECT_EQ(matrixOf(session, 0).Entries[0][0], 1.5);
        EXPECT_EQ(bits(matrixOf(session, 0).Entries[0][1]), bits(-0.0));
        EXPECT_EQ(session.cells->get(0, 0), "a b");
        EXPECT_EQ(session.eps, "0,1");
        // A duplicate key is named at its line, wherever a window ends.
        std::string twice = document;
        twice.replace(twice.find("\"cols\""), 6, "\"rows\"");
        EXPECT_EQ(refusalOf(twice, window), "Line 34: \"rows\" appears twice.");
    }
}

} // namespace
} // namespace workspace
