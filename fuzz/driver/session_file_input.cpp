/*
 * Reads the input as a session document and looks for three kinds of fault: a result that depends
 * on the window size, an accepted session that breaks the size rules, and a session that changes
 * when written and read again. Sessions are compared through fingerprint, which turns one into a
 * string. A document that both readings refuse with the same message passes.
 */
#include "fuzz_inputs.h"

#include "main/session/document.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace reliability {
namespace {

using workspace::Session;
using workspace::SessionView;

// The view borrows: it holds raw pointers to the values, and its cell function refers to the
// session itself. The session must therefore outlive the view.
SessionView viewOf(const Session& session)
{
    SessionView view;
    for (const Session::Item& item : session.matrices)
        view.matrices.push_back({item.name, item.value.get()});
    view.rows = session.rows;
    view.cols = session.cols;
    view.single = session.single;
    view.cell = [&session](int col, int row) { return session.cells->get(col, row); };
    view.removeLessThan = session.removeLessThan;
    view.eps = session.eps;
    return view;
}

// A text that differs for any difference that matters: names, kinds, sizes, every entry's bits,
// the editor's texts inside its size, the settings.
std::string fingerprint(const Session& session)
{
    std::string text;
    for (const Session::Item& item : session.matrices) {
        text += item.name;
        text += '\x1F';
        if (item.value->Kind == mathmatrix::kKindSingle) {
            const double value = static_cast<const mathmatrix::MatrixSingle&>(*item.value).Value;
            text += 's';
            // The bits are compared rather than the number: == would treat 0.0 and -0.0 as equal
            // and a NaN as different from itself.
            text += std::to_string(std::bit_cast<std::uint64_t>(value));
        } else {
            const auto& matrix = static_cast<const mathmatrix::Matrix&>(*item.value);
            text += 'm';
            text += std::to_string(matrix.Rows);
            text += 'x';
            text += std::to_string(matrix.Cols);
            // Entries follow the size in row-major order, so a 2 x 1 matrix gives "m2x1" and then
            // two numbers, each after a comma.
            for (int r = 0; r < matrix.Rows; ++r)
                for (int c = 0; c < matrix.Cols; ++c) {
                    text += ',';
                    text += std::to_string(std::bit_cast<std::uint64_t>(matrix.Entries[r][c]));
                }
        }
        text += '\x1E';
    }
    text += std::to_string(session.rows);
    text += 'x';
    text += std::to_string(session.cols);
    text += session.single ? 's' : 'm';
    text += session.removeLessThan ? 'a' : 'n';
    text += session.eps;
    // Texts outside the editor's current size are left out, so a difference there does not count.
    for (int r = 0; r < session.rows; ++r)
        for (int c = 0; c < session.cols; ++c) {
            text += '\x1F';
            text += session.cells->get(c, r);
        }
    return text;
}

std::string problemWith(const Session& session)
{
    if (session.rows < 1 || session.rows > workspace::kMaxGridSize || session.cols < 1 ||
        session.cols > workspace::kMaxGridSize)
        return "editor size out of range";
    // A single value occupies exactly one cell, so the size must agree with the flag.
    if (session.single && (session.rows != 1 || session.cols != 1))
        return "single editor larger than 1 x 1";
    if (!session.cells)
        return "no cell store";
    for (const Session::Item& item : session.matrices) {
        if (!item.value)
            return "item without a value";
        if (item.value->Kind == mathmatrix::kKindMatrix) {
            const auto& matrix = static_cast<const mathmatrix::Matrix&>(*item.value);
            // Stored matrices may have zero rows or columns, unlike the editor, whose smallest
            // size is 1 x 1.
            if (matrix.Rows < 0 || matrix.Rows > workspace::kMaxGridSize || matrix.Cols < 0 ||
                matrix.Cols > workspace::kMaxGridSize)
                return "matrix size out of range";
        }
    }
    return {};
}

} // namespace

std::string checkSessionFileInput(std::span<const std::uint8_t> input)
{
    const std::string_view document(reinterpret_cast<const char*>(input.data()), input.size());
    // Reading in one window and in small ones, cut at every place a window may end, must agree:
    // the same refusal, or the same session.
    const std::size_t smallWindow = 1 + input.size() % 16;
    // Stays empty when the small windows accept the document; the comparisons below rely on that.
    // Exceptions other than SessionError are not caught here and reach the caller.
    std::string smallRefusal;
    Session small;
    try {
        small = workspace::readSession(document, {}, smallWindow);
    } catch (const workspace::SessionError& error) {
        smallRefusal = error.what();
    }
    Session first;
    try {
        first = workspace::readSession(document);
    } catch (const workspace::SessionError& error) {
        // Also catches a document that only the whole reading refuses, as its message is then
        // compared with the empty string.
        if (error.what() != smallRefusal)
            return "reading whole refuses with \"" + std::string(error.what()) +
                   "\", in windows of " + std::to_string(smallWindow) + " bytes with \"" +
                   smallRefusal + "\"";
        return {};
    }
    if (!smallRefusal.empty())
        return "reading in windows of " + std::to_string(smallWindow) + " bytes refuses with \"" +
               smallRefusal + "\", reading whole accepts";
    if (fingerprint(small) != fingerprint(first))
        return "reading whole and in small windows give different sessions";
    if (std::string problem = problemWith(first); !problem.empty())
        return problem;
    // Only the sessions are compared, not the two documents, so the writer is free to lay out the
    // same content differently from the input.
    const std::string written = workspace::writeSession(viewOf(first));
    Session second;
    try {
        second = workspace::readSession(written);
    } catch (const workspace::SessionError& error) {
        return std::string("the written session is refused: ") + error.what();
    }
    if (fingerprint(second) != fingerprint(first))
        return "the written session reads back differently";
    return {};
}

} // namespace reliability
