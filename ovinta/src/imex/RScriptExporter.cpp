#include "ov/imex/RScriptExporter.h"

#include "SourceCode.h"
#include "TextFile.h"
#include "WrittenName.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/imex/OvlExporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>

namespace ov {

namespace {

constexpr const char* kFile = "src/imex/RScriptExporter";

// The dataset is always a blank-separated table with its header, inputs and outputs, which the script
// reads back with read.delim.
OvdExporter datasetWriter() { return OvdExporter(" "); }

// Hands on what it is given as the inside of an R string, a line at a time. Quoting keeps line ends as they are,
// so lines quoted one by one give the whole text quoted at once: a dataset streams into the script as its rows
// are made instead of being collected first.
class QuotingBuffer : public std::streambuf {
public:
    explicit QuotingBuffer(std::ostream& writer) : _writer(writer) {}
    // Hands on the last line, which has no line end.
    void finish() { handOn(); }

protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) take(traits_type::to_char_type(ch));
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) take(text[i]);
        return count;
    }

private:
    void take(char c) {
        _line += c;
        if (c == '\n') handOn();
    }
    void handOn() {
        if (_line.empty()) return;
        const std::string quoted = RScriptExporter::quoted(_line);
        _writer.write(quoted.data() + 1, static_cast<std::streamsize>(quoted.size() - 2));
        _line.clear();
    }

    std::ostream& _writer;
    std::string _line;
};

// The dataset that rows writes, as an R string, and the data frame read from it.
void writeEmbeddedDataset(std::ostream& writer, const std::function<void(std::ostream&)>& rows) {
    writer << "engine.ovd = \"";
    QuotingBuffer buffer(writer);
    std::ostream dataset(&buffer);
    // A failure of the writer ends the rows with the writer's own exception.
    dataset.exceptions(std::ios::badbit);
    rows(dataset);
    buffer.finish();
    writer << "\"\n\n"
           << "engine.df = read.delim(textConnection(engine.ovd), header=TRUE, sep=" << RScriptExporter::quoted(" ")
           << ", strip.white=TRUE)\n"
           << "\n";
}

// Marks A and B as the only inputs that vary on the grid; every other entry stays empty (null).
std::vector<InputVariable*> activeInputs(const Engine* engine, const InputVariable* a, const InputVariable* b) {
    std::vector<InputVariable*> active(engine->numberOfInputVariables(), null);
    for (std::size_t i = 0; i < active.size(); ++i) {
        InputVariable* inputVariable = engine->getInputVariable(i);
        if (inputVariable == a || inputVariable == b) {
            active.at(i) = inputVariable;
        }
    }
    return active;
}

void checkSurface(const Engine* engine, const char* function) {
    if (engine->numberOfInputVariables() == 0) {
        throw Exception("[exporter error] engine has no input variables to export the surface", OV_AT(kFile, function));
    }
    if (engine->numberOfOutputVariables() == 0) {
        throw Exception("[exporter error] engine has no output variables to export the surface",
                        OV_AT(kFile, function));
    }
}

// R's escapes of its own for control characters; null for the others.
const char* namedEscape(char c) {
    switch (c) {
        case '\a':
            return "\\a";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        case '\v':
            return "\\v";
        default:
            return null;
    }
}

// Always two digits, so a hexadecimal digit that follows is not taken into the escape.
void appendHexEscape(std::string& result, unsigned char code) {
    static const char* const hexDigits = "0123456789abcdef";
    result += "\\x";
    result += hexDigits[code >> 4];
    result += hexDigits[code & 0x0f];
}

}  // namespace

RScriptExporter::RScriptExporter() : _minimumColor("yellow"), _maximumColor("red"), _contourColor("black") {}

RScriptExporter::~RScriptExporter() = default;

std::string RScriptExporter::name() const { return "RScriptExporter"; }

RScriptExporter* RScriptExporter::clone() const { return new RScriptExporter(*this); }

void RScriptExporter::setMinimumColor(const std::string& minimumColor) { _minimumColor = minimumColor; }

std::string RScriptExporter::getMinimumColor() const { return _minimumColor; }

void RScriptExporter::setMaximumColor(const std::string& maximumColor) { _maximumColor = maximumColor; }

std::string RScriptExporter::getMaximumColor() const { return _maximumColor; }

void RScriptExporter::setContourColor(const std::string& contourColor) { _contourColor = contourColor; }

std::string RScriptExporter::getContourColor() const { return _contourColor; }

std::string RScriptExporter::quoted(const std::string& text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto code = static_cast<unsigned char>(c);
        if (code >= 0x80) {
            // R refuses to parse a script with bytes that are no UTF-8; escaped, they reach R as they are.
            const std::size_t length = detail::utf8SequenceLength(text, at);
            if (length == 0) {
                appendHexEscape(result, code);
            } else {
                result.append(text, at, length);
                at += length - 1;
            }
        } else if (c == '\\' || c == '"') {
            result += '\\';
            result += c;
        } else if (c == '\n') {
            // Kept: a line feed is valid inside an R string, and the OVL and OVD texts rely on it.
            result += c;
        } else if (c == '\0') {
            // Dropped: R strings cannot hold a NUL, not even escaped.
        } else if (const char* named = namedEscape(c)) {
            result += named;
        } else if (code < 0x20 || code == 0x7f) {
            appendHexEscape(result, code);
        } else {
            result += c;
        }
    }
    result += '"';
    return result;
}

std::string RScriptExporter::toString(const Engine* engine) const {
    checkSurface(engine, "ov::RScriptExporter::toString");
    // The dataset evaluates the engine; a copy keeps the caller's engine as it was.
    Engine copy(*engine);
    const std::size_t inputs = copy.numberOfInputVariables();
    return toString(&copy, copy.getInputVariable(0), copy.getInputVariable(1 % inputs), 1024, OvdExporter::AllVariables,
                    copy.outputVariables());
}

void RScriptExporter::toFile(const std::string& path, const Engine* engine) const {
    checkSurface(engine, "ov::RScriptExporter::toFile");
    detail::writeTextFile(path, toString(engine), OV_AT(kFile, "ov::RScriptExporter::toFile"));
}

std::string RScriptExporter::toString(Engine* engine, const InputVariable* a, const InputVariable* b,
                                      std::istream& reader, const std::vector<OutputVariable*>& outputs) const {
    std::ostringstream writer;
    writeScriptEmbeddingDataset(engine, writer, a, b, reader, outputs);
    return writer.str();
}

std::string RScriptExporter::toString(Engine* engine, const InputVariable* a, const InputVariable* b, int values,
                                      OvdExporter::ScopeOfValues scope,
                                      const std::vector<OutputVariable*>& outputs) const {
    std::ostringstream writer;
    writeScriptEmbeddingDataset(engine, writer, a, b, values, scope, outputs);
    return writer.str();
}

void RScriptExporter::toFile(const std::string& path, Engine* engine, const InputVariable* a, const InputVariable* b,
                             std::istream& reader, const std::vector<OutputVariable*>& outputs) const {
    detail::writeTextFile(path, toString(engine, a, b, reader, outputs), OV_AT(kFile, "ov::RScriptExporter::toFile"));
}

void RScriptExporter::toFile(const std::string& path, Engine* engine, const InputVariable* a, const InputVariable* b,
                             int values, OvdExporter::ScopeOfValues scope,
                             const std::vector<OutputVariable*>& outputs) const {
    detail::writeTextFile(path, toString(engine, a, b, values, scope, outputs),
                          OV_AT(kFile, "ov::RScriptExporter::toFile"));
}

void RScriptExporter::writeScriptLoadingDataset(const Engine* engine, std::ostream& writer, const InputVariable* a,
                                                const InputVariable* b, const std::string& dataFile,
                                                const std::vector<OutputVariable*>& outputs) const {
    writeScriptHeader(writer, engine);
    writer << "engine.ovdFile = " << quoted(dataFile) << "\n"
           << "if (require(data.table)) {\n"
           << "    engine.df = data.table::fread(engine.ovdFile, sep=" << quoted("auto")
           << ", header=" << quoted("auto") << ")\n"
           << "} else {\n"
           << "    engine.df = read.table(engine.ovdFile, header=TRUE)\n"
           << "}\n"
           << "\n";
    writeScriptPlots(writer, engine, a, b, outputs);
}

void RScriptExporter::writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                                  const InputVariable* b, std::istream& reader,
                                                  const std::vector<OutputVariable*>& outputs) const {
    writeScriptEmbeddingDataset(engine, writer, a, b, reader, outputs, datasetWriter());
}

void RScriptExporter::writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                                  const InputVariable* b, int values, OvdExporter::ScopeOfValues scope,
                                                  const std::vector<OutputVariable*>& outputs) const {
    writeScriptEmbeddingDataset(engine, writer, a, b, values, scope, outputs, datasetWriter());
}

void RScriptExporter::writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                                  const InputVariable* b, std::istream& reader,
                                                  const std::vector<OutputVariable*>& outputs,
                                                  const OvdExporter& rows) const {
    writeScriptHeader(writer, engine);
    // The writer's form of the dataset tells which line of the reader failed.
    writeEmbeddedDataset(writer, [&](std::ostream& dataset) { rows.write(engine, dataset, reader); });
    writeScriptPlots(writer, engine, a, b, outputs);
}

void RScriptExporter::writeScriptEmbeddingDataset(Engine* engine, std::ostream& writer, const InputVariable* a,
                                                  const InputVariable* b, int values, OvdExporter::ScopeOfValues scope,
                                                  const std::vector<OutputVariable*>& outputs,
                                                  const OvdExporter& rows) const {
    writeScriptHeader(writer, engine);
    writeEmbeddedDataset(
        writer, [&](std::ostream& dataset) { rows.write(engine, dataset, values, scope, activeInputs(engine, a, b)); });
    writeScriptPlots(writer, engine, a, b, outputs);
}

void RScriptExporter::writeScriptHeader(std::ostream& writer, const Engine* engine) const {
    writer << "#Code automatically generated with " << libraryNameAndVersion << ".\n"
           << "\n"
           << "library(ggplot2);\n"
           << "\n"
           << "engine.name = " << quoted(engine->getName()) << "\n";
    if (!engine->getDescription().empty()) {
        writer << "engine.description = " << quoted(engine->getDescription()) << "\n";
    }
    writer << "engine.ovl = " << quoted(OvlExporter("  ", "\n").toString(engine)) << "\n"
           << "\n";
}

void RScriptExporter::writeScriptPlots(std::ostream& writer, const Engine* engine, const InputVariable* a,
                                       const InputVariable* b, const std::vector<OutputVariable*>& outputs) const {
    const std::string minimum = quoted(_minimumColor);
    const std::string maximum = quoted(_maximumColor);
    const std::string contour = quoted(_contourColor);
    // Column names stand unquoted in the plot code, so only identifier characters may reach it: a name
    // from a foreign engine file must not be able to inject R code.
    const std::string nameA = a->getName();
    const std::string nameB = b->getName();
    const std::string columnA = Operation::validName(nameA);
    const std::string columnB = Operation::validName(nameB);
    std::ostringstream plots;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string k = Operation::str(i + 1);
        const std::string nameO = outputs.at(i)->getName();
        const std::string columnO = Operation::validName(nameO);
        // The same object, not the same name, makes a surface over a single input.
        if (a == b) {
            const std::string line = "    geom_line(aes(color=" + columnO + "), size=3, lineend=" + quoted("round") +
                                     ", linejoin=" + quoted("mitre") + ") + \n";
            const std::string scale = "    scale_color_gradient(low=" + minimum + ", high=" + maximum + ") + \n";
            writer << "engine.plot.i1_o" << k << " = ggplot(engine.df, aes(" << columnA << ", " << columnO << ")) + \n"
                   << line << scale << "    ggtitle(" << quoted(nameA + " vs " + nameO) << ")\n"
                   << "\n"
                   << "engine.plot.o" << k << "_i1 = ggplot(engine.df, aes(" << columnA << ", " << columnO << ")) + \n"
                   << line << scale << "    coord_flip() + \n"
                   << "    ggtitle(" << quoted(nameO + " vs " + nameA) << ")\n"
                   << "\n";
            plots << "engine.plot.i1_o" << k << ", engine.plot.o" << k << "_i1, ";
        } else {
            const std::string fill = "    geom_tile(aes(fill=" + columnO + ")) + \n";
            const std::string scale = "    scale_fill_gradient(low=" + minimum + ", high=" + maximum + ") + \n";
            writer << "engine.plot.i1i2_o" << k << " = ggplot(engine.df, aes(" << columnA << ", " << columnB
                   << ")) + \n"
                   << fill << scale << "    stat_contour(aes(x=" << columnA << ", y=" << columnB << ", z=" << columnO
                   << "), color=" << contour << ") + \n"
                   << "    ggtitle(" << quoted("(" + nameA + ", " + nameB + ") = " + nameO) << ")\n"
                   << "\n"
                   << "engine.plot.i2i1_o" << k << " = ggplot(engine.df, aes(" << columnB << ", " << columnA
                   << ")) + \n"
                   << fill << scale << "    stat_contour(aes(x=" << columnB << ", y=" << columnA << ", z=" << columnO
                   << "), color=" << contour << ") + \n"
                   << "    ggtitle(" << quoted("(" + nameB + ", " + nameA + ") = " + nameO) << ")\n"
                   << "\n";
            plots << "engine.plot.i1i2_o" << k << ", engine.plot.i2i1_o" << k << ", ";
        }
    }
    // The title keeps the engine's name as it is; the file name keeps only the characters of a valid
    // name, so no name can place the PDF elsewhere or hide it.
    const std::string pdfName = detail::writtenName(engine->getName());
    writer << "if (require(gridExtra)) {\n"
           << "    engine.plots = arrangeGrob(" << plots.str() << "ncol=2, top=engine.name)\n"
           << "    ggsave(paste0(" << quoted(pdfName) << ", " << quoted(".pdf") << "), engine.plots)\n"
           << "    if (require(grid)) {\n"
           << "        grid.newpage()\n"
           << "        grid.draw(engine.plots)\n"
           << "    }\n"
           << "}\n";
}

}  // namespace ov
