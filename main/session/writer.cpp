// Writing session documents: one matrix or editor row per line, numbers in their shortest exact
// form, texts escaped as JSON wants them.
#include "main/controls/values.h"
#include "main/session/document.h"
#include "main/text/number_text.h"
#include "main/text/utf8.h"

#include <algorithm>
#include <cmath>

namespace workspace {
namespace {

// The document goes to the caller's writer in pieces of about this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
// Progress is reported after this many entries or cells written.
constexpr std::size_t kWriteReportStep = std::size_t{1} << 16;
// The fsync and rename after the last piece take the rest of the progress bar.
constexpr double kWriteShare = 0.9;

// Works through the text by position: bytes from 0x80 up go through the UTF-8 branch, which
// advances i itself, and ASCII goes through the switch, which relies on the ++i at the end of the
// loop. Where utf8SequenceLength gives 0, one byte is replaced by U+FFFD and the scan resumes at
// the next byte.
void appendString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        // Without the cast, a plain char may be signed: a byte such as 0xC3 would then compare as
        // negative and miss the test against 0x80.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

void appendNumber(std::string& out, double value)
{
    // JSON's -0 reads back as the integer 0 in most readers; -0.0 keeps the sign.
    if (value == 0.0 && std::signbit(value)) {
        out += "-0.0";
    } else {
        appendExactNumberText(out, value, '.');
    }
}

class Writer
{
public:
    // write, when given, takes the document piece by piece; otherwise it is kept whole.
    Writer(const SessionView& session, const mathmatrix::Progress& progress,
           const std::function<void(std::string_view)>* write)
        : m_session(session), m_progress(progress), m_write(write)
    {
        for (const SessionView::Item& item : session.matrices) {
            if (hasMatrixShape(*item.value)) {
                // Both sizes are widened before the multiplication, so the product is not computed
                // in int.
                m_total += static_cast<std::size_t>(rowsOf(*item.value)) *
                           static_cast<std::size_t>(colsOf(*item.value));
            }
        }
        m_total += static_cast<std::size_t>(session.rows) * session.cols;
        // At least 1, because advance() divides by it; a session of single numbers alone could
        // otherwise leave 0 from the matrices.
        m_total = std::max<std::size_t>(m_total, 1);
    }

    // With a caller's writer the last flush() empties m_out, so the returned string holds nothing;
    // without one flush() does nothing and the whole document is returned. The text is moved out,
    // so a Writer is good for one call.
    std::string write()
    {
        writeDocument();
        flush();
        return std::move(m_out);
    }

private:
    void writeDocument()
    {
        // Asked once before anything is written, so that even a small session can be cancelled.
        mathmatrix::reportProgress(m_progress, 0.0);
        m_out += "{\"format\": ";
        appendString(m_out, kSessionFormat);
        m_out += ", \"version\": " + std::to_string(kSessionVersion) + ",\n \"matrices\": [";
        for (std::size_t i = 0; i < m_session.matrices.size(); ++i) {
            m_out += i == 0 ? "\n  " : ",\n  ";
            writeItem(m_session.matrices[i]);
        }
        m_out += "],\n \"editor\": ";
        writeEditor();
        m_out += ",\n \"removeLessThan\": {\"auto\": ";
        m_out += m_session.removeLessThan ? "true" : "false";
        m_out += ", \"eps\": ";
        appendString(m_out, m_session.eps);
        m_out += "}}\n";
    }

    void flush()
    {
        if (m_write && !m_out.empty()) {
            (*m_write)(m_out);
            m_out.clear();
        }
    }

    void writeItem(const SessionView::Item& item)
    {
        m_out += "{\"name\": ";
        appendString(m_out, item.name);
        // Exact values have to be taken off first: the unchecked casts below treat whatever is
        // left as a MatrixSingle or, where Kind is kKindMatrix, as a Matrix.
        if (isExact(*item.value)) {
            writeExactItem(*item.value);
            return;
        }
        if (item.value->Kind != mathmatrix::kKindMatrix) {
            m_out += ", \"single\": ";
            appendNumber(m_out, static_cast<const mathmatrix::MatrixSingle&>(*item.value).Value);
            m_out += '}';
            return;
        }
        const auto& matrix = static_cast<const mathmatrix::Matrix&>(*item.value);
        // The sizes go before the entries, which lets a reader that takes the document in order
        // make room and check each row as it ends.
        m_out += ", \"rows\": " + std::to_string(matrix.Rows) +
                 ", \"cols\": " + std::to_string(matrix.Cols) + ", \"entries\": [";
        for (int r = 0; r < matrix.Rows; ++r) {
            m_out += r == 0 ? "\n   [" : ",\n   [";
            const double* row = matrix.Entries[r];
            for (int c = 0; c < matrix.Cols; ++c) {
                if (c > 0) {
                    m_out += ',';
                }
                appendNumber(m_out, row[c]);
            }
            m_out += ']';
            // Called between rows, so a piece is cut after a row's closing bracket and can exceed
            // kPieceBytes by what the last row added.
            advance(static_cast<std::size_t>(matrix.Cols));
        }
        m_out += "]}";
    }

    // Entries as their texts "p/q", which are plain ASCII and need no escaping.
    void writeExactItem(const mathmatrix::MatrixObject& value)
    {
        m_out += ", \"exact\": true";
        if (isExactSingle(value)) {
            m_out += ", \"single\": \"";
            asExactSingle(value).appendText(m_out);
            m_out += "\"}";
            return;
        }
        const exact::RationalMatrix& matrix = asExactMatrix(value);
        m_out += ", \"rows\": " + std::to_string(matrix.rows()) +
                 ", \"cols\": " + std::to_string(matrix.cols()) + ", \"entries\": [";
        for (int r = 0; r < matrix.rows(); ++r) {
            m_out += r == 0 ? "\n   [" : ",\n   [";
            for (int c = 0; c < matrix.cols(); ++c) {
                // The comma and the opening quote go out together, so two entries 1/2 and 3/4
                // become ["1/2","3/4"].
                m_out += c > 0 ? ",\"" : "\"";
                matrix.appendEntryText(m_out, r, c);
                m_out += '"';
            }
            m_out += ']';
            advance(static_cast<std::size_t>(matrix.cols()));
        }
        m_out += "]}";
    }

    void writeEditor()
    {
        m_out += "{\"rows\": " + std::to_string(m_session.rows) +
                 ", \"cols\": " + std::to_string(m_session.cols) + ", \"single\": ";
        m_out += m_session.single ? "true" : "false";
        // Only where it is on, so that a session of the floating mode reads as it always did.
        if (m_session.exact) {
            m_out += ", \"exact\": true";
        }
        m_out += ", \"cells\": [";
        for (int r = 0; r < m_session.rows; ++r) {
            m_out += r == 0 ? "\n  [" : ",\n  [";
            for (int c = 0; c < m_session.cols; ++c) {
                if (c > 0) {
                    m_out += ',';
                }
                // cell() takes the column first, while the loops run row by row.
                appendString(m_out, m_session.cell(c, r));
            }
            m_out += ']';
            advance(static_cast<std::size_t>(m_session.cols));
        }
        m_out += "]}";
    }

    // Flushing comes before the early return, so pieces go out even when nobody listens to
    // progress. Reports come at row ends: with rows of 1000 entries the first follows row 66
    // (66000 is past 65536), and the next waits for 131536, reached at row 132. For a total of
    // 1000000 the first report is 0.9 * 0.066, about 0.059.
    void advance(std::size_t items)
    {
        if (m_out.size() >= kPieceBytes) {
            flush();
        }
        m_done += items;
        if (!m_progress || m_done < m_nextReport) {
            return;
        }
        m_nextReport = m_done + kWriteReportStep;
        mathmatrix::reportProgress(m_progress, kWriteShare * static_cast<double>(m_done) /
                                                   static_cast<double>(m_total));
    }

    // The session, the progress and the writer are held by reference or pointer, so they must
    // outlive the Writer; both writeSession functions use it within a single statement.
    const SessionView& m_session;
    const mathmatrix::Progress& m_progress;
    const std::function<void(std::string_view)>* m_write;
    std::string m_out;
    std::size_t m_total = 0;
    std::size_t m_done = 0;
    std::size_t m_nextReport = kWriteReportStep;
};

} // namespace

std::string writeSession(const SessionView& session, const mathmatrix::Progress& progress)
{
    return Writer(session, progress, nullptr).write();
}

void writeSession(const SessionView& session, const mathmatrix::Progress& progress,
                  const std::function<void(std::string_view)>& write)
{
    // The result is dropped because the final flush() has already handed the last piece to write.
    Writer(session, progress, &write).write();
}

} // namespace workspace
