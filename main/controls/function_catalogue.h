// The functions of the "Function" group, as data: what each is called, what it computes, which
// inputs it takes and which results it gives, and the value-library call that computes them.
// Adding a function is adding an entry to functionCatalogue(); the dialog's model and
// TFormMain::BtnCallClick work from the entries alone.
#pragma once

#include "exact/exact.h"
#include "mathmatrix/mathmatrix.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace workspace {

enum class InputKind
{
    Matrix,
    Number
};

// One input: a matrix (chosen from the editor or the stored list) or a number typed as text.
struct FunctionInput
{
    std::string name; // "A", "B", "k"
    InputKind kind = InputKind::Matrix;
    // Number inputs only: the text the edit starts with and the whole numbers accepted.
    std::string initialText;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    // Matrix inputs only: refused before the work unless square, with the input's name in
    // the message ("A: This matrix isn't square.").
    bool square = false;
};

// One row of the output grid: a named value, or a note in words when note is not empty. An
// exact result gives its value as text ("5/2"), shown instead of value.
struct OutputRow
{
    OutputRow() = default;
    OutputRow(std::string rowName, double rowValue, std::string rowNote = {},
              std::string rowText = {})
        : name(std::move(rowName)), value(rowValue), note(std::move(rowNote)),
          text(std::move(rowText))
    {
    }

    std::string name;
    double value = 0.0;
    std::string note;
    std::string text;
};

struct FunctionArguments
{
    std::vector<const mathmatrix::Matrix*> matrices; // the matrix inputs, in the entry's order
    std::vector<std::int32_t> numbers;               // the number inputs, in the entry's order
};

struct FunctionResult
{
    std::unique_ptr<mathmatrix::Matrix> matrix; // for the editor; empty for scalar functions
    std::vector<OutputRow> rows;
};

// The same for exact mode: every matrix input exact (a stored matrix of doubles converted).
struct ExactFunctionArguments
{
    std::vector<const exact::RationalMatrix*> matrices;
    std::vector<std::int32_t> numbers;
};

struct ExactFunctionResult
{
    std::optional<exact::RationalMatrix> matrix; // for the editor; empty for scalar functions
    std::vector<OutputRow> rows;
};

struct FunctionEntry
{
    std::string name;
    std::string description;
    std::vector<FunctionInput> inputs;
    std::vector<std::string> outputs; // names of the scalar results, shown before a run
    bool matrixResult = false;
    // Runs on a worker thread inside Platform::runLong: it must not touch the controls. Library
    // refusals (std::exception) and FloatingPointError pass through.
    std::function<FunctionResult(const FunctionArguments&, const mathmatrix::Progress&)> run;
};

// An entry's computation in exact mode (main/controls/exact_catalogue.cpp). It runs as run
// does; the exact library's refusals and its Cancelled pass through.
using ExactFunctionRun =
    std::function<ExactFunctionResult(const ExactFunctionArguments&, const exact::Progress&)>;

// The note of a null space without basis vectors: A's columns are independent.
inline constexpr const char* kOnlyZeroNote =
    "The columns of A are independent: only x = 0 solves A·x = 0.";

// The entries in the order ComBOperation lists them.
const std::vector<FunctionEntry>& functionCatalogue();

// The exact computation of the entry of this name; nullptr for a name it does not know (a test
// holds every catalogue entry to having one).
const ExactFunctionRun* exactFunctionRun(const std::string& name);

} // namespace workspace
