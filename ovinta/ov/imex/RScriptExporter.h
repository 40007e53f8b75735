// Writer of R scripts that plot the output surfaces of an engine with ggplot2 over a dataset of its values.
#pragma once

#include "ov/imex/Exporter.h"
#include "ov/imex/OvdExporter.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace ov {

class Engine;
class InputVariable;
class OutputVariable;

// A script carries the engine as OVL text, a dataset (embedded OVD text or an OVD file it loads) and two
// plots per output variable: line plots over a single input when A and B are the same variable, tile plots
// with contour lines over two inputs otherwise. Every text between quotes is escaped for R.
// The forms taking A, B and outputs trust the caller to pass variables of the engine.
class RScriptExporter : public Exporter {
public:
    RScriptExporter();
    RScriptExporter(const RScriptExporter&) = default;
    RScriptExporter& operator=(const RScriptExporter&) = default;
    ~RScriptExporter() override;

    // The surfaces of every output over the first two inputs (the first alone when there is one), on a
    // grid of 1024 values computed on a copy, so the engine is only read. Throws ov::Exception when the
    // engine has no input or no output variable.
    std::string toString(const Engine* engine) const override;
    // As toString, into the file without a line end after the script; nothing is written on an error.
    void toFile(const std::string& path, const Engine* engine) const override;
    std::string name() const override;
    RScriptExporter* clone() const override;

    // The script with the dataset evaluated from the rows of the reader; an error in a row carries its
    // line number.
    virtual std::string toString(Engine* engine, const InputVariable* a, const InputVariable* b, std::istream& reader,
                                 const std::vector<OutputVariable*>& outputs) const;
    // The script with the dataset evaluated on the grid over A and B; the other inputs keep their values.
    virtual std::string toString(Engine* engine, const InputVariable* a, const InputVariable* b, int values,
                                 OvdExporter::ScopeOfValues scope, const std::vector<OutputVariable*>& outputs) const;

    // As the toString forms, into the file; the script is built whole before the file is opened, so an
    // error leaves an existing file untouched. Throws ov::Exception when the file cannot be created or
    // written.
    virtual void toFile(const std::string& path, Engine* engine, const InputVariable* a, const InputVariable* b,
                        std::istream& reader, const std::vector<OutputVariable*>& outputs) const;
    virtual void toFile(const std::string& path, Engine* engine, const InputVariable* a, const InputVariable* b,
                        int values, OvdExporter::ScopeOfValues scope,
                        const std::vector<OutputVariable*>& outputs) const;

    // Header, the loading of the OVD file at dataFile (which the caller provides) and the plots.
    virtual void writeScriptLoadingDataset(const Engine* engine, std::ostream& writer, const InputVariable* a,
                                           const InputVariable* b, const std::string& dataFile,
                                           const std::vector<OutputVariable*>& outputs) const;
    // Header, the dataset of the rows read (evaluating the engine) and the plots.
    virtual void writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                             const InputVariable* b, std::istream& reader,
                                             const std::vector<OutputVariable*>& outputs) const;
    // Header, the dataset of the grid over A and B (evaluating the engine) and the plots.
    virtual void writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                             const InputVariable* b, int values, OvdExporter::ScopeOfValues scope,
                                             const std::vector<OutputVariable*>& outputs) const;
    // As the two above, with the dataset's rows made by the given dataset writer (its switches and separator,
    // and whatever it does with each row) and streamed into the script as they are made, never collected.
    void writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                     const InputVariable* b, std::istream& reader,
                                     const std::vector<OutputVariable*>& outputs, const OvdExporter& rows) const;
    void writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                     const InputVariable* b, int values, OvdExporter::ScopeOfValues scope,
                                     const std::vector<OutputVariable*>& outputs, const OvdExporter& rows) const;
    // The banner, the library, and the engine's name, description (when any) and OVL text.
    virtual void writeScriptHeader(std::ostream& writer, const Engine* engine) const;
    // Two plots per output and their arrangement, saved as a PDF named after the engine.
    virtual void writeScriptPlots(std::ostream& writer, const Engine* engine, const InputVariable* a,
                                  const InputVariable* b, const std::vector<OutputVariable*>& outputs) const;

    // Colour names or codes that R understands, written unchanged apart from escaping.
    virtual void setMinimumColor(const std::string& minimumColor);
    virtual std::string getMinimumColor() const;
    virtual void setMaximumColor(const std::string& maximumColor);
    virtual std::string getMaximumColor() const;
    virtual void setContourColor(const std::string& contourColor);
    virtual std::string getContourColor() const;

    // The text as an R string literal between double quotes: backslash, double quote, control characters
    // and bytes that are no UTF-8 escaped, line feeds kept (R reads them inside a string); R cannot hold
    // a NUL, so it is dropped.
    static std::string quoted(const std::string& text);

private:
    std::string _minimumColor;
    std::string _maximumColor;
    std::string _contourColor;
};

}  // namespace ov
