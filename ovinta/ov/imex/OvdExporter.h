// Writer of OVD datasets: the engine evaluated over a grid of inputs, or over rows read from text.
#pragma once

#include "ov/imex/Exporter.h"
#include "ov/ov.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace ov {

class Engine;
class InputVariable;

// The operations below that take an engine set its input values and call Engine::process; an engine
// must not be evaluated by two of them at once. An active list has one entry per input variable of the
// engine: the variable itself makes it take the row's values, anything else (null) keeps its value.
class OvdExporter : public Exporter {
public:
    enum ScopeOfValues {
        // Every active input variable takes the given number of evenly spaced values.
        EachVariable = 0,
        // The grid as a whole holds about the given number of rows.
        AllVariables = 1
    };

    // separator: between two values of a row and two names of the header. Every switch starts on.
    explicit OvdExporter(const std::string& separator);
    OvdExporter(const OvdExporter& other) = default;
    OvdExporter& operator=(const OvdExporter& other) = default;
    ~OvdExporter() override;

    // The grid of 1024 values over all input variables. The engine is evaluated, so it must be one that
    // may be changed, although the base passes it as constant.
    std::string toString(const Engine* engine) const override;
    using Exporter::toFile;
    std::string name() const override;
    OvdExporter* clone() const override;

    virtual void setSeparator(const std::string& separator);
    virtual std::string getSeparator() const;
    virtual void setExportHeader(bool exportHeader);
    virtual bool exportsHeader() const;
    virtual void setExportInputValues(bool exportInputValues);
    virtual bool exportsInputValues() const;
    virtual void setExportOutputValues(bool exportOutputValues);
    virtual bool exportsOutputValues() const;

    // The names of the inputs, then of the outputs (as switched on), without line end.
    virtual std::string header(const Engine* engine) const;

    // Header and one row per row of input values read from the reader; errors pass unchanged.
    virtual std::string toString(Engine* engine, std::istream& reader) const;
    // Header and the grid; throws when the active list does not match the engine.
    virtual std::string toString(Engine* engine, int values, ScopeOfValues scope,
                                 const std::vector<InputVariable*>& activeVariables) const;
    virtual std::string toString(Engine* engine, int values, ScopeOfValues scope) const;

    // As toString into the file, which is written only once the whole text was built; throws
    // ov::Exception when the file cannot be created or written.
    virtual void toFile(const std::string& path, Engine* engine, std::istream& reader) const;
    virtual void toFile(const std::string& path, Engine* engine, int values, ScopeOfValues scope,
                        const std::vector<InputVariable*>& activeVariables) const;
    virtual void toFile(const std::string& path, Engine* engine, int values, ScopeOfValues scope) const;

    // The values of one text row: none for an empty line or a comment; throws on a word that is no number.
    virtual std::vector<scalar> parse(const std::string& line) const;

    // Evaluates the engine once with the input values and writes one row (an empty line for no values).
    // Throws when there are fewer values than input variables or the active list does not match.
    virtual void write(Engine* engine, std::ostream& writer, const std::vector<scalar>& inputValues,
                       const std::vector<InputVariable*>& activeVariables) const;
    virtual void write(Engine* engine, std::ostream& writer, const std::vector<scalar>& inputValues) const;
    // Header and one row per row read; an error of a row gets " writing line <L>" appended.
    virtual void write(Engine* engine, std::ostream& writer, std::istream& reader) const;
    // Header and the grid, streamed row by row.
    virtual void write(Engine* engine, std::ostream& writer, int values, ScopeOfValues scope,
                       const std::vector<InputVariable*>& activeVariables) const;
    virtual void write(Engine* engine, std::ostream& writer, int values, ScopeOfValues scope) const;

    // The scalars of the words of the text, split at white space only.
    static std::vector<scalar> parseValues(const std::string& text);

    // The longest line, in bytes before its line feed, that the readers of rows take: a dataset is a table of
    // numbers, and a longer line is no row of one but a file that would otherwise be held whole in memory.
    static constexpr std::size_t maximumLineLength = 1024 * 1024;
    // What readLine found.
    enum LineRead { LineEnd = 0, LineTooLong = 1, StreamEnd = 2 };
    // The next line of the reader into line, without its line feed, as std::getline reads it, but never more
    // than maximumLineLength bytes: a longer line gives LineTooLong with the reader one byte past the bound
    // and line holding the bytes read. StreamEnd when the reader has no line left. The one line reader of the
    // rows of a dataset, here and in the benchmark.
    static LineRead readLine(std::istream& reader, std::string& line);

    // Called once for every line read from a reader, comments and empty lines included, with its 1-based
    // number, before the line is looked at. Does nothing here; a writer that shows the progress of long
    // reads, or stops them by throwing, overrides it.
    virtual void lineRead(std::istream& reader, std::size_t lineNumber) const;

private:
    std::string _separator;
    bool _exportHeader;
    bool _exportInputValues;
    bool _exportOutputValues;
};

}  // namespace ov
