/*
 * Evaluates an engine once per row of input values and writes each row's inputs and outputs as one
 * line of separated text, optionally after a header line of variable names. Rows come either from
 * a reader of whitespace-separated numbers, read line by line under a byte limit, or from a grid
 * that steps each active input variable through its range while inactive inputs keep their current
 * value. Both paths end in write with one vector of input values, which sets every input, calls
 * engine->process and prints the row, so every export changes the engine's variables. The
 * separator and the three export flags set at construction or through the setters decide the
 * header and the columns of each row.
 */
#include "ov/imex/OvdExporter.h"

#include "OvdGrid.h"
#include "TextFile.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <cstddef>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>

namespace ov {

namespace {

constexpr const char* kFile = "src/imex/OvdExporter";

// Shared by the single-row and the grid forms of write; both require exactly one active-list entry
// per engine input.
Exception activeListMismatch(std::size_t active, std::size_t inputs) {
    return Exception("[exporter error] number of active variables <" + Operation::str(active) +
                         "> must match the number of input variables in the engine <" + Operation::str(inputs) + ">",
                     OV_AT(kFile, "ov::OvdExporter::write"));
}

// The rows read from the reader, one evaluation each. Only the form that writes to a caller's writer
// tells which line failed; the others hand errors on unchanged.
void writeRows(const OvdExporter& exporter, Engine* engine, std::ostream& writer, std::istream& reader,
               bool decorateErrors) {
    // The header is written before any line is read, so even an empty reader yields it.
    if (exporter.exportsHeader()) {
        writer << exporter.header(engine) << "\n";
    }
    std::string line;
    std::size_t lineNumber = 0;
    // The loop ends only at StreamEnd; LineEnd and LineTooLong both count as a line and advance
    // lineNumber.
    for (OvdExporter::LineRead read = OvdExporter::readLine(reader, line); read != OvdExporter::StreamEnd;
         read = OvdExporter::readLine(reader, line)) {
        ++lineNumber;
        // A line over the limit stops the whole export; readLine has already consumed its first
        // bytes.
        if (read == OvdExporter::LineTooLong) {
            throw Exception("[export error] line <" + Operation::str(lineNumber) + "> is longer than <" +
                                Operation::str(OvdExporter::maximumLineLength) + "> bytes",
                            OV_AT(kFile, "ov::OvdExporter::write"));
        }
        // Called once per line before trimming or parsing; it does nothing in this class.
        exporter.lineRead(reader, lineNumber);
        line = Operation::trim(line);
        // Comment lines still advance lineNumber, so error messages name the line's place in the
        // input.
        if (!line.empty() && line.front() == '#') {
            continue;
        }
        std::vector<scalar> inputValues;
        // Only the first line may fail to parse quietly; for example a first line "speed power" is
        // skipped as a header, while a first line "1 2" is evaluated as data, and any later line
        // that fails to parse ends the export.
        if (lineNumber == 1) {
            // A first line that is no row of numbers is the header of the dataset.
            try {
                inputValues = exporter.parse(line);
            } catch (const std::exception&) {
                continue;
            }
        } else {
            inputValues = exporter.parse(line);
        }
        // The string form passes false and the writer form passes true, so only the latter adds
        // the line number.
        if (!decorateErrors) {
            exporter.write(engine, writer, inputValues, engine->inputVariables());
            continue;
        }
        try {
            exporter.write(engine, writer, inputValues, engine->inputVariables());
        } catch (Exception& ex) {
            ex.append(" writing line <" + Operation::str(lineNumber) + ">");
            throw;
        }
    }
}

}  // namespace

// Header, input columns and output columns are all exported unless a setter turns them off.
OvdExporter::OvdExporter(const std::string& separator)
    : _separator(separator), _exportHeader(true), _exportInputValues(true), _exportOutputValues(true) {}

OvdExporter::~OvdExporter() = default;

std::string OvdExporter::name() const { return "OvdExporter"; }

OvdExporter* OvdExporter::clone() const { return new OvdExporter(*this); }

void OvdExporter::setSeparator(const std::string& separator) { _separator = separator; }

std::string OvdExporter::getSeparator() const { return _separator; }

void OvdExporter::setExportHeader(bool exportHeader) { _exportHeader = exportHeader; }

bool OvdExporter::exportsHeader() const { return _exportHeader; }

void OvdExporter::setExportInputValues(bool exportInputValues) { _exportInputValues = exportInputValues; }

bool OvdExporter::exportsInputValues() const { return _exportInputValues; }

void OvdExporter::setExportOutputValues(bool exportOutputValues) { _exportOutputValues = exportOutputValues; }

bool OvdExporter::exportsOutputValues() const { return _exportOutputValues; }

// Inputs come before outputs, the same order write uses for the columns of each row.
std::string OvdExporter::header(const Engine* engine) const {
    std::vector<std::string> names;
    if (_exportInputValues) {
        for (std::size_t i = 0; i < engine->numberOfInputVariables(); ++i) {
            names.push_back(engine->getInputVariable(i)->getName());
        }
    }
    if (_exportOutputValues) {
        for (std::size_t i = 0; i < engine->numberOfOutputVariables(); ++i) {
            names.push_back(engine->getOutputVariable(i)->getName());
        }
    }
    return Operation::join(names, _separator);
}

std::string OvdExporter::toString(const Engine* engine) const {
    // The dataset exists only by evaluating the engine; callers hand engines that they may change.
    return toString(const_cast<Engine*>(engine), 1024, AllVariables);
}

// Errors from this form carry no line number.
std::string OvdExporter::toString(Engine* engine, std::istream& reader) const {
    std::ostringstream writer;
    writeRows(*this, engine, writer, reader, false);
    return writer.str();
}

std::string OvdExporter::toString(Engine* engine, int values, ScopeOfValues scope,
                                  const std::vector<InputVariable*>& activeVariables) const {
    std::ostringstream writer;
    write(engine, writer, values, scope, activeVariables);
    return writer.str();
}

std::string OvdExporter::toString(Engine* engine, int values, ScopeOfValues scope) const {
    // Passing the engine's own input list makes every position-by-position comparison match, so
    // every input is active.
    return toString(engine, values, scope, engine->inputVariables());
}

void OvdExporter::toFile(const std::string& path, Engine* engine, std::istream& reader) const {
    // The text is built whole before writeTextFile is called, so an evaluation that throws means
    // the file is never written.
    detail::writeTextFile(path, toString(engine, reader), OV_AT(kFile, "ov::OvdExporter::toFile"));
}

void OvdExporter::toFile(const std::string& path, Engine* engine, int values, ScopeOfValues scope,
                         const std::vector<InputVariable*>& activeVariables) const {
    detail::writeTextFile(path, toString(engine, values, scope, activeVariables),
                          OV_AT(kFile, "ov::OvdExporter::toFile"));
}

void OvdExporter::toFile(const std::string& path, Engine* engine, int values, ScopeOfValues scope) const {
    toFile(path, engine, values, scope, engine->inputVariables());
}

// Blank and comment lines give no values, which write turns into an empty output line.
std::vector<scalar> OvdExporter::parse(const std::string& line) const {
    if (line.empty() || line.front() == '#') {
        return std::vector<scalar>();
    }
    return parseValues(line);
}

// Splits on whitespace whatever the separator is, for example "0.5 1" gives two values; the
// classic locale keeps the stream's handling of the text the same under any global locale.
std::vector<scalar> OvdExporter::parseValues(const std::string& text) {
    std::istringstream reader(text);
    reader.imbue(std::locale::classic());
    std::vector<scalar> values;
    std::string word;
    while (reader >> word) {
        values.push_back(Operation::toScalar(word));
    }
    return values;
}

OvdExporter::LineRead OvdExporter::readLine(std::istream& reader, std::string& line) {
    line.clear();
    // The true argument keeps the sentry from skipping leading whitespace; an already failed or
    // ended stream gives StreamEnd.
    const std::istream::sentry sentry(reader, true);
    if (!sentry) {
        reader.setstate(std::ios::failbit);
        return StreamEnd;
    }
    // Byte by byte from the buffer, so a line without end is refused after its first mebibyte instead of
    // being taken whole.
    std::streambuf* buffer = reader.rdbuf();
    using Traits = std::istream::traits_type;
    for (;;) {
        const Traits::int_type next = buffer->sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            // As getline: the last line may lack its line feed; no line at all is the end of the stream.
            reader.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            return line.empty() ? StreamEnd : LineEnd;
        }
        const char c = Traits::to_char_type(next);
        // The line feed itself is not kept in line.
        if (c == '\n') return LineEnd;
        // The check comes before the push, so exactly maximumLineLength bytes then a line feed is
        // a valid line; one more byte gives LineTooLong and that byte is consumed.
        if (line.size() == maximumLineLength) return LineTooLong;
        line.push_back(c);
    }
}

// Receives every line's reader and number before parsing; here it ignores both.
void OvdExporter::lineRead(std::istream& /*reader*/, std::size_t /*lineNumber*/) const {}

void OvdExporter::write(Engine* engine, std::ostream& writer, const std::vector<scalar>& inputValues,
                        const std::vector<InputVariable*>& activeVariables) const {
    // An empty row neither sets inputs nor evaluates; it keeps the output aligned line for line
    // with the input.
    if (inputValues.empty()) {
        writer << "\n";
        return;
    }
    const std::size_t inputs = engine->numberOfInputVariables();
    // Surplus values are ignored, for example "1 2 3" on an engine with two inputs uses 1 and 2,
    // while fewer values than inputs throw.
    if (inputValues.size() < inputs) {
        throw Exception("[export error] engine has <" + Operation::str(inputs) +
                            "> input variables, but input data provides <" + Operation::str(inputValues.size()) +
                            "> values",
                        OV_AT(kFile, "ov::OvdExporter::write"));
    }
    if (activeVariables.size() != inputs) {
        throw activeListMismatch(activeVariables.size(), inputs);
    }

    std::vector<scalar> row;
    for (std::size_t i = 0; i < inputs; ++i) {
        InputVariable* inputVariable = engine->getInputVariable(i);
        // An input is active only when the list holds that same variable at the same index;
        // otherwise its current value is set back unchanged.
        const scalar value = activeVariables.at(i) == inputVariable ? inputValues.at(i) : inputVariable->getValue();
        inputVariable->setValue(value);
        // The row shows the value handed over, before the variable clamps it.
        if (_exportInputValues) {
            row.push_back(value);
        }
    }

    // Evaluation runs once, after every input is set.
    engine->process();

    // Output columns follow the input columns, matching the order of header.
    if (_exportOutputValues) {
        for (std::size_t i = 0; i < engine->numberOfOutputVariables(); ++i) {
            row.push_back(engine->getOutputVariable(i)->getValue());
        }
    }
    writer << Operation::join(row, _separator) << "\n";
}

void OvdExporter::write(Engine* engine, std::ostream& writer, const std::vector<scalar>& inputValues) const {
    write(engine, writer, inputValues, engine->inputVariables());
}

void OvdExporter::write(Engine* engine, std::ostream& writer, std::istream& reader) const {
    writeRows(*this, engine, writer, reader, true);
}

void OvdExporter::write(Engine* engine, std::ostream& writer, int values, ScopeOfValues scope,
                        const std::vector<InputVariable*>& activeVariables) const {
    // The header is written before the active list is checked, so a mismatch throws after the
    // header is already in the writer.
    if (_exportHeader) {
        writer << header(engine) << "\n";
    }
    const std::size_t inputs = engine->numberOfInputVariables();
    if (activeVariables.size() != inputs) {
        throw activeListMismatch(activeVariables.size(), inputs);
    }

    const int resolution = detail::gridResolution(values, scope, inputs);
    std::vector<int> counters(inputs, 0);
    // Inactive inputs have maximum 0 as well as minimum 0, so their counters never move and each
    // row keeps their current value.
    const std::vector<int> minima(inputs, 0);
    std::vector<int> maxima(inputs, 0);
    for (std::size_t i = 0; i < inputs; ++i) {
        if (activeVariables.at(i) == engine->getInputVariable(i)) {
            maxima.at(i) = resolution;
        }
    }

    std::vector<scalar> inputValues(inputs);
    // A do-while, so one row is written even when no input is active.
    do {
        for (std::size_t i = 0; i < inputs; ++i) {
            const InputVariable* inputVariable = engine->getInputVariable(i);
            if (activeVariables.at(i) == inputVariable) {
                inputValues.at(i) = detail::gridValue(inputVariable, counters.at(i), resolution);
            } else {
                inputValues.at(i) = inputVariable->getValue();
            }
        }
        write(engine, writer, inputValues, activeVariables);
    } while (Operation::increment(counters, static_cast<int>(inputs) - 1, minima, maxima));
}

void OvdExporter::write(Engine* engine, std::ostream& writer, int values, ScopeOfValues scope) const {
    // Every input is active here because the engine's own list is passed.
    write(engine, writer, values, scope, engine->inputVariables());
}

}  // namespace ov
