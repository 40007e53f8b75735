/*
 * Tests of RScriptExporter, which turns an engine into an R script in three parts: a header with
 * the engine's name, description and OVL text; a dataset, either embedded as quoted OVD text or
 * loaded from a file; and ggplot2 plots of each output, arranged with gridExtra and saved to a
 * PDF. The string tests compare generated text with expected strings, alone or as header, dataset
 * and plots joined. The helpers below split that text into lines, cut out the embedded dataset,
 * and handle scratch files under the test temp folder, which each test removes. RScriptRunTest
 * then runs some scripts through Rscript when it is on the path.
 */
#include "EngineSamples.h"
#include "TestSupport.h"

#include "ov/Engine.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/imex/RScriptExporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace ov {
namespace test {
namespace {

// Inputs a (0..1) and b (0..10); the output is a + b whenever the engine is evaluated.
const char* const kSumEngine =
    "Engine: tiny\n"
    "description: two inputs\n"
    "InputVariable: a\n  range: 0 1\n  term: low Ramp 1 0\n  term: high Ramp 0 1\n"
    "InputVariable: b\n  range: 0 10\n"
    "OutputVariable: out\n  range: 0 20\n  defuzzifier: WeightedAverage\n  term: sum Linear 1 1 0\n"
    "RuleBlock:\n  disjunction: Maximum\n  rule: if a is low or a is high then out is sum\n";

// The OVL text of kSumEngine as the script carries it, and the plots over (a, b) of its output.
const char* const kSumHeader =
    "#Code automatically generated with ovinta 6.0.\n"
    "\n"
    "library(ggplot2);\n"
    "\n"
    "engine.name = \"tiny\"\n"
    "engine.description = \"two inputs\"\n"
    "engine.ovl = \"Engine: tiny\n"
    "description: two inputs\n"
    "InputVariable: a\n"
    "  enabled: true\n"
    "  range: 0.000 1.000\n"
    "  lock-range: false\n"
    "  term: low Ramp 1.000 0.000\n"
    "  term: high Ramp 0.000 1.000\n"
    "InputVariable: b\n"
    "  enabled: true\n"
    "  range: 0.000 10.000\n"
    "  lock-range: false\n"
    "OutputVariable: out\n"
    "  enabled: true\n"
    "  range: 0.000 20.000\n"
    "  lock-range: false\n"
    "  aggregation: none\n"
    "  defuzzifier: WeightedAverage Automatic\n"
    "  default: nan\n"
    "  lock-previous: false\n"
    "  term: sum Linear 1.000 1.000 0.000\n"
    "RuleBlock: \n"
    "  enabled: true\n"
    "  conjunction: none\n"
    "  disjunction: Maximum\n"
    "  implication: none\n"
    "  activation: General\n"
    "  rule: if a is low or a is high then out is sum\"\n"
    "\n";

// Each output gets two plots. i1i2 plots over (a, b) and i2i1 swaps the axes; both use a tile fill
// from the minimum to the maximum colour and a contour line in the contour colour. The shown
// colours are the exporter's defaults. The gridExtra block arranges every plot in two columns and
// saves them under the engine's name.
const char* const kSumPlots =
    "engine.plot.i1i2_o1 = ggplot(engine.df, aes(a, b)) + \n"
    "    geom_tile(aes(fill=out)) + \n"
    "    scale_fill_gradient(low=\"yellow\", high=\"red\") + \n"
    "    stat_contour(aes(x=a, y=b, z=out), color=\"black\") + \n"
    "    ggtitle(\"(a, b) = out\")\n"
    "\n"
    "engine.plot.i2i1_o1 = ggplot(engine.df, aes(b, a)) + \n"
    "    geom_tile(aes(fill=out)) + \n"
    "    scale_fill_gradient(low=\"yellow\", high=\"red\") + \n"
    "    stat_contour(aes(x=b, y=a, z=out), color=\"black\") + \n"
    "    ggtitle(\"(b, a) = out\")\n"
    "\n"
    "if (require(gridExtra)) {\n"
    "    engine.plots = arrangeGrob(engine.plot.i1i2_o1, engine.plot.i2i1_o1, ncol=2, top=engine.name)\n"
    "    ggsave(paste0(\"tiny\", \".pdf\"), engine.plots)\n"
    "    if (require(grid)) {\n"
    "        grid.newpage()\n"
    "        grid.draw(engine.plots)\n"
    "    }\n"
    "}\n";

// With 3 values per input and EachVariable, the grid is 3 x 3 = 9 rows: a takes 0, 0.5 and 1, and
// b takes 0, 5 and 10, with b varying fastest. Each out is a + b, so the row a = 0.5, b = 5 gives
// 5.5. The closing quote sits on its own line after the last row's line feed. read.delim then
// parses the text with a space separator.
const char* const kEmbeddedSumGrid =
    "engine.ovd = \"a b out\n"
    "0.000 0.000 0.000\n"
    "0.000 5.000 5.000\n"
    "0.000 10.000 10.000\n"
    "0.500 0.000 0.500\n"
    "0.500 5.000 5.500\n"
    "0.500 10.000 10.500\n"
    "1.000 0.000 1.000\n"
    "1.000 5.000 6.000\n"
    "1.000 10.000 11.000\n"
    "\"\n"
    "\n"
    "engine.df = read.delim(textConnection(engine.ovd), header=TRUE, sep=\" \", strip.white=TRUE)\n"
    "\n";

// One input x (0..1) and two outputs y and z, without terms or rules.
std::unique_ptr<Engine> lineEngine() {
    // With no terms or rules, every output computes to nan, which the dataset rows of the later
    // tests show.
    auto engine = std::make_unique<Engine>("line");
    engine->addInputVariable(new InputVariable("x", 0.0, 1.0));
    engine->addOutputVariable(new OutputVariable("y", 0.0, 1.0));
    engine->addOutputVariable(new OutputVariable("z", 0.0, 1.0));
    return engine;
}

// The plots of the first output over the first input alone.
std::string plotsOverFirstInput(const Engine* engine) {
    // Passing the same InputVariable pointer as both inputs selects the one-input line plots. Only
    // output 0 is given, so the text holds the plots i1_o1 and o1_i1 followed by the arrangement.
    std::ostringstream writer;
    RScriptExporter().writeScriptPlots(writer, engine, engine->getInputVariable(0), engine->getInputVariable(0),
                                       {engine->getOutputVariable(0)});
    return writer.str();
}

// getline drops each line feed. A final line feed adds no empty element, but empty lines in the
// middle stay as empty strings, which the dataset checks rely on.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream reader(text);
    std::string line;
    while (std::getline(reader, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The lines of the embedded dataset, from the header row up to the line of the closing quote.
std::vector<std::string> datasetOf(const std::string& script) {
    // A script without an embedded dataset gives an empty vector, so the size assertions of the
    // callers fail instead of indexing past the end.
    const std::string opening = "engine.ovd = \"";
    const std::size_t begin = script.find(opening);
    if (begin == std::string::npos) {
        return {};
    }
    const std::size_t from = begin + opening.size();
    // The length reaches one past the line feed that ends the last row, so that line feed is kept
    // and the closing quote is not. For example, "a b out\n0 0 0\n\"\n" yields the two lines "a b
    // out" and "0 0 0".
    return linesOf(script.substr(from, script.find("\n\"\n", from) + 1 - from));
}

// The file is read in binary, so line ends come back untranslated. A file that cannot be opened
// yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Binary mode writes the text byte for byte and truncates any existing file, which the tests use
// to plant a known "kept\n" content.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path.c_str(), std::ios::binary);
    file << text;
}

// Checks that f throws the dataset writer's error of a row, with the row's line appended after the place.
template <class F>
void expectRowError(F&& f, const std::string& words, int line) {
    // If f returns, the failure is recorded. An exception that is not an Exception is not caught
    // here and fails the test through gtest.
    try {
        f();
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Exception& ex) {
        const std::string message = ex.what();
        // The row's line number is counted from 1 in the input, including any header, comment or
        // empty lines.
        const std::string suffix = " writing line <" + std::to_string(line) + ">\n";
        // This assertion guards the two substr calls below: a message no longer than the suffix
        // would make the offset wrap around.
        ASSERT_GT(message.size(), suffix.size());
        EXPECT_EQ(suffix, message.substr(message.size() - suffix.size()));
        // The part before the suffix must still be a full message of the dataset writer, with its
        // words and the place where it was thrown.
        EXPECT_TRUE(isOvMessage(message.substr(0, message.size() - suffix.size()), words,
                                "src/imex/OvdExporter::ov::OvdExporter::write"));
    }
}

// A path counts as existing when it opens for reading.
bool fileExists(const std::string& path) { return std::ifstream(path.c_str()).good(); }

// The prefix keeps these scratch files apart from those of other tests in the shared temp folder.
std::string temporaryPath(const std::string& name) { return ::testing::TempDir() + "rscript_" + name; }

TEST(RScriptExporterTest, NameDefaultColoursAndCloneKeepsColours) {
    // These getters show the defaults: the minimum and maximum colours feed the gradients, and the
    // contour colour feeds the contour lines.
    RScriptExporter exporter;
    EXPECT_EQ("RScriptExporter", exporter.name());
    EXPECT_EQ("yellow", exporter.getMinimumColor());
    EXPECT_EQ("red", exporter.getMaximumColor());
    EXPECT_EQ("black", exporter.getContourColor());

    exporter.setMinimumColor("#00ff00");
    exporter.setMaximumColor("blue");
    exporter.setContourColor("white");
    // clone hands back a new object, which the unique_ptr then owns. The copy must carry all three
    // colours that were set before it.
    const std::unique_ptr<RScriptExporter> copy(exporter.clone());
    EXPECT_EQ("RScriptExporter", copy->name());
    EXPECT_EQ("#00ff00", copy->getMinimumColor());
    EXPECT_EQ("blue", copy->getMaximumColor());
    EXPECT_EQ("white", copy->getContourColor());

    // Comparing the generated plots shows that the copy also uses the colours in its output, not
    // only in its getters.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    std::ostringstream original;
    std::ostringstream copied;
    exporter.writeScriptPlots(original, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1),
                              engine->outputVariables());
    copy->writeScriptPlots(copied, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1),
                           engine->outputVariables());
    EXPECT_EQ(original.str(), copied.str());
}

TEST(RScriptExporterTest, EmbeddedGridOverTwoInputsGivesTilePlots) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const RScriptExporter exporter;
    // The 3 values per input with EachVariable give the nine-row grid of kEmbeddedSumGrid.
    const std::string script = exporter.toString(engine.get(), engine->getInputVariable(0), engine->getInputVariable(1),
                                                 3, OvdExporter::EachVariable, engine->outputVariables());
    // toString is exactly header, embedded dataset and plots, in that order and with nothing
    // between them.
    EXPECT_EQ(std::string(kSumHeader) + kEmbeddedSumGrid + kSumPlots, script);

    // The pieces on their own, and the same script through the writer.
    std::ostringstream header;
    // The header alone matches kSumHeader, so the dataset starts right after its blank line.
    exporter.writeScriptHeader(header, engine.get());
    EXPECT_EQ(kSumHeader, header.str());
    std::ostringstream plots;
    exporter.writeScriptPlots(plots, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1),
                              engine->outputVariables());
    EXPECT_EQ(kSumPlots, plots.str());
    std::ostringstream writer;
    // Unlike the other writers, this one takes the engine before the stream.
    exporter.writeScriptEmbeddingDataset(engine.get(), writer, engine->getInputVariable(0), engine->getInputVariable(1),
                                         3, OvdExporter::EachVariable, engine->outputVariables());
    // Writing to a stream gives the same bytes as toString.
    EXPECT_EQ(script, writer.str());
}

TEST(RScriptExporterTest, LoadedDatasetOverOneInputGivesLinePlotsInTheChosenColours) {
    // lineEngine has no description, so the expected header has no engine.description line.
    std::unique_ptr<Engine> engine = lineEngine();
    RScriptExporter exporter;
    exporter.setMinimumColor("#00ff00");
    exporter.setMaximumColor("#0000ff");
    exporter.setContourColor("white");
    std::ostringstream writer;
    // Loading a dataset puts the path into engine.ovdFile. The script then reads it with
    // data.table's fread when that package is present, and with read.table otherwise.
    exporter.writeScriptLoadingDataset(engine.get(), writer, engine->getInputVariable(0), engine->getInputVariable(0),
                                       "data/line.ovd", engine->outputVariables());
    // Line plots colour the line itself by the output's value, using the minimum and maximum
    // colours.
    const std::string geomLine =
        "    geom_line(aes(color=%), size=3, lineend=\"round\", linejoin=\"mitre\") + \n"
        "    scale_color_gradient(low=\"#00ff00\", high=\"#0000ff\") + \n";
    // Swaps the '%' for the output's name, so each plot's colour follows its own output.
    auto lines = [&geomLine](const std::string& output) {
        std::string text = geomLine;
        text.replace(text.find('%'), 1, output);
        return text;
    };
    // Outputs are numbered from 1 in the plot names. For each output, iN_oM plots the output over
    // the input, and oM_iN keeps the same aes but adds coord_flip to turn the axes.
    const std::string expected =
        "#Code automatically generated with ovinta 6.0.\n"
        "\n"
        "library(ggplot2);\n"
        "\n"
        "engine.name = \"line\"\n"
        "engine.ovl = \"Engine: line\n"
        "InputVariable: x\n"
        "  enabled: true\n"
        "  range: 0.000 1.000\n"
        "  lock-range: false\n"
        "OutputVariable: y\n"
        "  enabled: true\n"
        "  range: 0.000 1.000\n"
        "  lock-range: false\n"
        "  aggregation: none\n"
        "  defuzzifier: none\n"
        "  default: nan\n"
        "  lock-previous: false\n"
        "OutputVariable: z\n"
        "  enabled: true\n"
        "  range: 0.000 1.000\n"
        "  lock-range: false\n"
        "  aggregation: none\n"
        "  defuzzifier: none\n"
        "  default: nan\n"
        "  lock-previous: false\"\n"
        "\n"
        "engine.ovdFile = \"data/line.ovd\"\n"
        "if (require(data.table)) {\n"
        "    engine.df = data.table::fread(engine.ovdFile, sep=\"auto\", header=\"auto\")\n"
        "} else {\n"
        "    engine.df = read.table(engine.ovdFile, header=TRUE)\n"
        "}\n"
        "\n"
        "engine.plot.i1_o1 = ggplot(engine.df, aes(x, y)) + \n" +
        lines("y") +
        "    ggtitle(\"x vs y\")\n"
        "\n"
        "engine.plot.o1_i1 = ggplot(engine.df, aes(x, y)) + \n" +
        lines("y") +
        "    coord_flip() + \n"
        "    ggtitle(\"y vs x\")\n"
        "\n"
        "engine.plot.i1_o2 = ggplot(engine.df, aes(x, z)) + \n" +
        lines("z") +
        "    ggtitle(\"x vs z\")\n"
        "\n"
        "engine.plot.o2_i1 = ggplot(engine.df, aes(x, z)) + \n" +
        lines("z") +
        "    coord_flip() + \n"
        "    ggtitle(\"z vs x\")\n"
        "\n"
        "if (require(gridExtra)) {\n"
        "    engine.plots = arrangeGrob(engine.plot.i1_o1, engine.plot.o1_i1, engine.plot.i1_o2, "
        "engine.plot.o2_i1, ncol=2, top=engine.name)\n"
        "    ggsave(paste0(\"line\", \".pdf\"), engine.plots)\n"
        "    if (require(grid)) {\n"
        "        grid.newpage()\n"
        "        grid.draw(engine.plots)\n"
        "    }\n"
        "}\n";
    EXPECT_EQ(expected, writer.str());
    // The contour colour belongs to contour lines only, which line plots do not have.
    EXPECT_EQ(std::string::npos, writer.str().find("white"));
}

TEST(RScriptExporterTest, TwoOutputsOfTwoInputsGetOneRowOfPlotsEach) {
    // Appending a second OutputVariable to the OVL gives an engine with two outputs, so four plots
    // are written.
    std::unique_ptr<Engine> engine = engineOf(std::string(kSumEngine) + "OutputVariable: other\n  range: 0 1\n");
    RScriptExporter exporter;
    // Only the minimum colour is set, so the maximum stays at its default of red in every
    // gradient.
    exporter.setMinimumColor("#102030");
    exporter.setContourColor("#a0b0c0");
    std::ostringstream writer;
    exporter.writeScriptPlots(writer, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1),
                              engine->outputVariables());
    // Each line of the plots is sorted into gradients, contours or the rest, to check where each
    // colour appears.
    const std::vector<std::string> lines = linesOf(writer.str());
    std::vector<std::string> scales;
    std::vector<std::string> contours;
    for (const std::string& line : lines) {
        if (line.find("scale_fill_gradient") != std::string::npos) {
            scales.push_back(line);
        } else if (line.find("stat_contour") != std::string::npos) {
            contours.push_back(line);
        } else {
            // The contour colour must appear on no line other than the stat_contour lines.
            EXPECT_EQ(std::string::npos, line.find("#a0b0c0")) << line;
        }
    }
    // Two outputs with two plots each give four gradients and four contours.
    ASSERT_EQ(4u, scales.size());
    for (const std::string& scale : scales) {
        EXPECT_EQ("    scale_fill_gradient(low=\"#102030\", high=\"red\") + ", scale);
    }
    ASSERT_EQ(4u, contours.size());
    // Contours follow the plot order: i1i2 then i2i1 for the first output, then the same for the
    // second. Indices 2 and 3 therefore belong to the output named other.
    EXPECT_EQ("    stat_contour(aes(x=a, y=b, z=other), color=\"#a0b0c0\") + ", contours.at(2));
    EXPECT_EQ("    stat_contour(aes(x=b, y=a, z=other), color=\"#a0b0c0\") + ", contours.at(3));
    EXPECT_NE(std::string::npos, writer.str().find("engine.plot.i2i1_o2 = ggplot(engine.df, aes(b, a)) + \n"));
    EXPECT_NE(std::string::npos, writer.str().find("    ggtitle(\"(b, a) = other\")\n"));
    // The arrangement lists all plots in the order they were written.
    EXPECT_NE(std::string::npos,
              writer.str().find("    engine.plots = arrangeGrob(engine.plot.i1i2_o1, engine.plot.i2i1_o1, "
                                "engine.plot.i1i2_o2, engine.plot.i2i1_o2, ncol=2, top=engine.name)\n"));
}

TEST(RScriptExporterTest, PlotFormFollowsTheIdentityOfTheInputsNotTheirNames) {
    std::unique_ptr<Engine> engine = lineEngine();
    // This variable has the same name and range as x but is a different object.
    const InputVariable namesake("x", 0.0, 1.0);
    const RScriptExporter exporter;
    std::ostringstream same;
    // Same pointer twice: one-input line plots with no tiles.
    exporter.writeScriptPlots(same, engine.get(), engine->getInputVariable(0), engine->getInputVariable(0),
                              {engine->getOutputVariable(0)});
    EXPECT_NE(std::string::npos, same.str().find("engine.plot.i1_o1 = ggplot(engine.df, aes(x, y)) + \n"));
    EXPECT_EQ(std::string::npos, same.str().find("geom_tile"));

    std::ostringstream other;
    // The namesake is a distinct pointer, so the two-input tile form is chosen even though both
    // names are x, and it gives aes(x, x).
    exporter.writeScriptPlots(other, engine.get(), engine->getInputVariable(0), &namesake,
                              {engine->getOutputVariable(0)});
    EXPECT_NE(std::string::npos, other.str().find("engine.plot.i1i2_o1 = ggplot(engine.df, aes(x, x)) + \n"));
    EXPECT_EQ(std::string::npos, other.str().find("geom_line"));
}

TEST(RScriptExporterTest, NoOutputsGiveAnArrangementOfNoPlots) {
    // writeScriptPlots writes no header, so with no outputs only the arrangement block remains.
    std::unique_ptr<Engine> engine = lineEngine();
    const RScriptExporter exporter;
    std::ostringstream writer;
    // The arrangement keeps its columns and title even with nothing to arrange.
    exporter.writeScriptPlots(writer, engine.get(), engine->getInputVariable(0), engine->getInputVariable(0), {});
    EXPECT_EQ(
        "if (require(gridExtra)) {\n"
        "    engine.plots = arrangeGrob(ncol=2, top=engine.name)\n"
        "    ggsave(paste0(\"line\", \".pdf\"), engine.plots)\n"
        "    if (require(grid)) {\n"
        "        grid.newpage()\n"
        "        grid.draw(engine.plots)\n"
        "    }\n"
        "}\n",
        writer.str());
}

TEST(RScriptExporterTest, EngineAloneWithOneInputGivesLinePlotsOfEveryOutput) {
    std::unique_ptr<Engine> engine = lineEngine();
    // A value set before the export, checked again at the end.
    engine->getInputVariable(0)->setValue(0.25);
    // With only the engine given, all outputs are drawn over the first input, with the same
    // pointer taken twice when there is one input.
    const std::string script = RScriptExporter().toString(engine.get());

    EXPECT_EQ(0u, script.find("#Code automatically generated with ovinta 6.0.\n"));
    EXPECT_NE(std::string::npos, script.find("    engine.plots = arrangeGrob(engine.plot.i1_o1, engine.plot.o1_i1, "
                                             "engine.plot.i1_o2, engine.plot.o2_i1, ncol=2, top=engine.name)\n"));
    EXPECT_EQ(std::string::npos, script.find("geom_tile"));
    // 1024 values over a single input: every one of them is a row.
    const std::vector<std::string> dataset = datasetOf(script);
    // One header row plus 1024 data rows.
    ASSERT_EQ(1u + 1024u, dataset.size());
    EXPECT_EQ("x y z", dataset.front());
    // Outputs are nan because lineEngine has no terms or rules; x runs from 0 in the first row to
    // 1 in the last.
    EXPECT_EQ("0.000 nan nan", dataset.at(1));
    EXPECT_EQ("1.000 nan nan", dataset.back());
    // The engine is only read: the grid runs on a copy.
    EXPECT_EQ(0.25, engine->getInputVariable(0)->getValue());
}

TEST(RScriptExporterTest, EngineAloneDrawsOverTheFirstTwoInputsAndKeepsTheThird) {
    // This engine has three inputs and no terms, so every output value is nan.
    std::unique_ptr<Engine> engine = engineOf(
        "Engine: three\n"
        "InputVariable: a\n  range: 0 1\nInputVariable: b\n  range: 0 1\nInputVariable: c\n  range: 0 1\n"
        "OutputVariable: out\n  range: 0 1\n");
    // c keeps this value in every row, since only the first two inputs vary.
    engine->getInputVariable(2)->setValue(0.25);
    const std::string script = RScriptExporter().toString(engine.get());

    EXPECT_NE(std::string::npos, script.find("engine.plot.i1i2_o1 = ggplot(engine.df, aes(a, b)) + \n"));
    EXPECT_NE(std::string::npos, script.find("engine.plot.i2i1_o1 = ggplot(engine.df, aes(b, a)) + \n"));
    // The root of 1024 is taken over all three inputs (r = 9), but only a and b vary: 10 x 10 rows.
    const std::vector<std::string> dataset = datasetOf(script);
    // One header row plus 10 x 10 rows.
    ASSERT_EQ(1u + 100u, dataset.size());
    EXPECT_EQ("a b c out", dataset.front());
    // The second data row holds a = 0 while b moves to its second of 10 values over 0..1, which is
    // 1/9 ≈ 0.111. So b varies fastest.
    EXPECT_EQ("0.000 0.111 0.250 nan", dataset.at(2));
    for (std::size_t i = 1; i < dataset.size(); ++i) {
        // "0.000 0.111" is 11 characters long, so from index 11 each row must end with c at 0.25
        // and out at nan.
        EXPECT_EQ(" 0.250 nan", dataset.at(i).substr(11)) << dataset.at(i);
    }
}

TEST(RScriptExporterTest, EmbeddedRowsFromAReader) {
    // out is a + b, so the rows below check the sums: 0.5 + 2 = 2.5 and 1 + 10 = 11.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const RScriptExporter exporter;
    // The reader's first line "a b" yields no row and the comment line is dropped, but the empty
    // line stays as an empty line in the embedded text.
    std::istringstream reader("a b\n# a comment\n0.5 2\n\n1 10\n");
    const std::string script = exporter.toString(engine.get(), engine->getInputVariable(0), engine->getInputVariable(1),
                                                 reader, engine->outputVariables());
    const std::string embedded =
        "engine.ovd = \"a b out\n"
        "0.500 2.000 2.500\n"
        "\n"
        "1.000 10.000 11.000\n"
        "\"\n"
        "\n"
        "engine.df = read.delim(textConnection(engine.ovd), header=TRUE, sep=\" \", strip.white=TRUE)\n"
        "\n";
    // Only the dataset part differs from the grid script; header and plots are the same.
    EXPECT_EQ(std::string(kSumHeader) + embedded + kSumPlots, script);
}

// A dataset writer of its own: its switches hold, every row passes through it as the row streams into the script,
// and what it throws ends the script there.
TEST(RScriptExporterTest, EmbeddedRowsStreamThroughTheGivenDatasetWriter) {
    // Counting is a tab-separated OvdExporter that counts the rows it writes. It throws on the row
    // whose count equals failAt, so a failAt of 0 never throws because the count starts at 1.
    class Counting : public OvdExporter {
    public:
        explicit Counting(int failAt) : OvdExporter("\t"), _failAt(failAt) {}
        using OvdExporter::write;
        void write(Engine* engine, std::ostream& writer, const std::vector<scalar>& inputValues,
                   const std::vector<InputVariable*>& activeVariables) const override {
            // The count rises before the check, so the failing row is counted too.
            if (++rows == _failAt) throw std::runtime_error("stop");
            OvdExporter::write(engine, writer, inputValues, activeVariables);
        }
        // The count is mutable because write is const and the writers are passed as const objects.
        mutable int rows = 0;

    private:
        int _failAt;
    };
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    InputVariable* a = engine->getInputVariable(0);
    InputVariable* b = engine->getInputVariable(1);
    const RScriptExporter exporter;

    // A 3 x 3 grid passes nine rows through the writer.
    const Counting rows(0);
    std::ostringstream grid;
    exporter.writeScriptEmbeddingDataset(engine.get(), grid, a, b, 3, OvdExporter::EachVariable,
                                         engine->outputVariables(), rows);
    EXPECT_EQ(9, rows.rows);
    // A fresh Counting builds the dataset text alone. The script must embed exactly that text
    // through quoted, followed by a blank line.
    const std::string dataset = Counting(0).toString(engine.get(), 3, OvdExporter::EachVariable, {a, b});
    EXPECT_NE(std::string::npos, grid.str().find("engine.ovd = " + RScriptExporter::quoted(dataset) + "\n\n"));
    // The writer's tab separator reaches the script as the escape \t, which shows that quoted
    // escapes the dataset text.
    EXPECT_NE(std::string::npos, grid.str().find("\\t"));

    std::istringstream reader("a b\n0.5 2\n1 10\n");
    const Counting fromReader(0);
    std::ostringstream read;
    exporter.writeScriptEmbeddingDataset(engine.get(), read, a, b, reader, engine->outputVariables(), fromReader);
    // Two rows in the reader mean two writes, as no header row is counted.
    EXPECT_EQ(2, fromReader.rows);
    // The output column is added to the reader's header, using the writer's separator.
    EXPECT_NE(std::string::npos, read.str().find("engine.ovd = \"a\\tb\\tout\n0.500\\t2.000\\t2.500\n"));

    // The writer throws on the third of the nine rows.
    const Counting failing(3);
    std::ostringstream cut;
    EXPECT_THROW(exporter.writeScriptEmbeddingDataset(engine.get(), cut, a, b, 3, OvdExporter::EachVariable,
                                                      engine->outputVariables(), failing),
                 std::runtime_error);
    // The exception passes out of the exporter as it was thrown, and the export stops at that row.
    EXPECT_EQ(3, failing.rows);
    // The read.delim line that follows the dataset is never written once a row fails.
    EXPECT_EQ(std::string::npos, cut.str().find("engine.df"));
}

TEST(RScriptExporterTest, RowErrorOfAReaderTellsItsLine) {
    // expectRowError checks that the line number is appended to the dataset writer's message.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const RScriptExporter exporter;
    std::istringstream reader("a b\n0 1\n\n3\n");
    // Line 3 is empty and gives an empty row; line 4 holds one value for two inputs.
    expectRowError(
        [&] {
            exporter.toString(engine.get(), engine->getInputVariable(0), engine->getInputVariable(1), reader,
                              engine->outputVariables());
        },
        "[export error] engine has <2> input variables, but input data provides <1> values", 4);

    // A word that is no number fails to convert, without a line.
    std::istringstream words("0 1\n0 x\n");
    // The place is not checked here, only the words.
    expectOvError(
        [&] {
            exporter.toString(engine.get(), engine->getInputVariable(0), engine->getInputVariable(1), words,
                              engine->outputVariables());
        },
        "[conversion error] from <x> to scalar");
}

TEST(RScriptExporterTest, EngineWithoutInputsOrOutputsIsRefused) {
    // Each case pairs an engine's OVL text with the error it must raise.
    struct Case {
        const char* ovl;
        const char* words;
    };
    const Case cases[] = {
        {"Engine: none\nOutputVariable: out\n  range: 0 1\n",
         "[exporter error] engine has no input variables to export the surface"},
        // Inputs are looked at first.
        {"Engine: none\n", "[exporter error] engine has no input variables to export the surface"},
        {"Engine: none\nInputVariable: a\n  range: 0 1\n",
         "[exporter error] engine has no output variables to export the surface"},
    };
    // The same three checks run for each case: toString, toFile to an absent path, and toFile over
    // an existing file.
    const RScriptExporter exporter;
    const std::string path = temporaryPath("refused.R");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ovl);
        std::unique_ptr<Engine> engine = engineOf(c.ovl);
        expectOvErrorAt([&] { exporter.toString(engine.get()); }, c.words,
                        "src/imex/RScriptExporter::ov::RScriptExporter::toString");

        // Makes sure the path is absent, so the check below shows that the failed export created
        // no file.
        std::remove(path.c_str());
        // toFile reports the error from its own place, not from toString's.
        expectOvErrorAt([&] { exporter.toFile(path, engine.get()); }, c.words,
                        "src/imex/RScriptExporter::ov::RScriptExporter::toFile");
        EXPECT_FALSE(fileExists(path));

        // A file with known content must survive the refused export unchanged.
        writeFile(path, "kept\n");
        expectOvError([&] { exporter.toFile(path, engine.get()); }, c.words);
        EXPECT_EQ("kept\n", readFile(path));
    }
    std::remove(path.c_str());
}

TEST(RScriptExporterTest, FilesHoldTheScriptWithoutAnExtraLineEnd) {
    // Each toFile overload is checked against the matching toString, byte for byte.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const RScriptExporter exporter;
    InputVariable* a = engine->getInputVariable(0);
    InputVariable* b = engine->getInputVariable(1);
    const std::string path = temporaryPath("files.R");

    // The file holds the grid script exactly, with no line feed added after the last line.
    exporter.toFile(path, engine.get(), a, b, 3, OvdExporter::EachVariable, engine->outputVariables());
    EXPECT_EQ(std::string(kSumHeader) + kEmbeddedSumGrid + kSumPlots, readFile(path));

    std::istringstream rows("0 0\n1 10\n");
    // The reader is used up once it has been read, so a second stream with the same rows feeds
    // toString.
    exporter.toFile(path, engine.get(), a, b, rows, engine->outputVariables());
    std::istringstream sameRows("0 0\n1 10\n");
    EXPECT_EQ(exporter.toString(engine.get(), a, b, sameRows, engine->outputVariables()), readFile(path));

    // The engine-only overload writes the same text as its toString.
    exporter.toFile(path, engine.get());
    EXPECT_EQ(exporter.toString(engine.get()), readFile(path));
    std::remove(path.c_str());
}

TEST(RScriptExporterTest, FailedFileExportLeavesAnExistingFileUntouched) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const RScriptExporter exporter;
    const std::string path = temporaryPath("untouched.R");
    writeFile(path, "kept\n");
    std::istringstream rows("0 0\n1\n");
    expectRowError(
        [&] {
            exporter.toFile(path, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1), rows,
                            engine->outputVariables());
        },
        "[export error] engine has <2> input variables, but input data provides <1> values", 2);
    // The rows fail after writing has begun, and the existing file still holds its old content.
    EXPECT_EQ("kept\n", readFile(path));
    std::remove(path.c_str());
}

TEST(RScriptExporterTest, FileThatCannotBeCreated) {
    // Each of the three toFile overloads must raise the same file error.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const RScriptExporter exporter;
    // The folders under the temp folder do not exist, so the file cannot be created.
    const std::string path = temporaryPath("missing/folder/script.R");
    const std::string words = "[file error] file <" + path + "> could not be created";
    // Only the first overload's place is checked; the other two check the words alone.
    expectOvErrorAt([&] { exporter.toFile(path, engine.get()); }, words,
                    "src/imex/RScriptExporter::ov::RScriptExporter::toFile");
    expectOvError(
        [&] {
            exporter.toFile(path, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1), 3,
                            OvdExporter::EachVariable, engine->outputVariables());
        },
        words);
    std::istringstream rows("0 0\n");
    expectOvError(
        [&] {
            exporter.toFile(path, engine.get(), engine->getInputVariable(0), engine->getInputVariable(1), rows,
                            engine->outputVariables());
        },
        words);
    // No file appears at the path after any of the three attempts.
    EXPECT_FALSE(fileExists(path));
}

TEST(RScriptExporterTest, QuotedEscapesForR) {
    // quoted wraps the text in double quotes. It escapes quotes and backslashes, keeps line feeds,
    // writes other control bytes as named or two-digit hexadecimal escapes, drops NUL bytes, keeps
    // well-formed UTF-8, and turns every byte of a malformed sequence into a hexadecimal escape.
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", "\"\""},
        {"plain text, (a, b) = out #1", "\"plain text, (a, b) = out #1\""},
        {"x\"); system(\"id\"); #", "\"x\\\"); system(\\\"id\\\"); #\""},
        {"C:\\Users\\x", "\"C:\\\\Users\\\\x\""},
        {"\\\"", "\"\\\\\\\"\""},
        // Line feeds stay: R reads them inside a string, and the OVL and OVD texts span lines.
        {"one\ntwo\n", "\"one\ntwo\n\""},
        {"\r\t\a\b\f\v", "\"\\r\\t\\a\\b\\f\\v\""},
        // Two hexadecimal digits always, so a following digit does not join the escape.
        {"\x01"
         "f\x1f\x7f",
         "\"\\x01f\\x1f\\x7f\""},
        {std::string("a\0b", 3), "\"ab\""},
        // Well-formed UTF-8 stays as it is.
        {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // R refuses to parse a script holding bytes that are no UTF-8; escaped, they reach R unchanged.
        {"caf\xe9", "\"caf\\xe9\""},
        {"\x80x", "\"\\x80x\""},
        {"\xc3", "\"\\xc3\""},
        {"\xe2\x82", "\"\\xe2\\x82\""},
        {"\xc0\x80\xc1\xbf", "\"\\xc0\\x80\\xc1\\xbf\""},  // overlong
        {"\xe0\x80\xaf", "\"\\xe0\\x80\\xaf\""},           // overlong
        {"\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},           // surrogate
        {"\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},  // beyond U+10FFFF
        {"\xf8\x88\x80\x80\x80\xff", "\"\\xf8\\x88\\x80\\x80\\x80\\xff\""},
        {"\xc3\xa9\xe9\xc3\xa9", "\"\xc3\xa9\\xe9\xc3\xa9\""},
    };
    // The raw text is streamed after a failure, so a mismatch shows its input.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, RScriptExporter::quoted(c.text)) << c.text;
    }
}

TEST(RScriptExporterTest, EveryQuotedTextOfTheScriptIsEscaped) {
    // Each text that reaches a quoted R string is given a quote, a backslash or a line feed here.
    std::unique_ptr<Engine> engine = lineEngine();
    // An unescaped name would close its string and run the following call as R code.
    engine->setName("x\"); system(\"id\"); #");
    engine->setDescription("C:\\Users\\x\nsecond line");
    RScriptExporter exporter;
    // Colours are quoted too, so a quote in a colour name is escaped in the gradient.
    exporter.setMinimumColor("a\"b");
    std::ostringstream writer;
    // The dataset path carries backslashes and quotes, which must be escaped in engine.ovdFile.
    exporter.writeScriptLoadingDataset(engine.get(), writer, engine->getInputVariable(0), engine->getInputVariable(0),
                                       "C:\\data\\\"x\".ovd", engine->outputVariables());
    const std::string script = writer.str();

    EXPECT_NE(std::string::npos, script.find("\nengine.name = \"x\\\"); system(\\\"id\\\"); #\"\n"
                                             "engine.description = \"C:\\\\Users\\\\x\nsecond line\"\n"
                                             "engine.ovl = \"Engine: "));
    // The OVL embedded in the script is the OvlExporter text with a two-space indent and line
    // feeds, passed through quoted.
    EXPECT_NE(std::string::npos,
              script.find("engine.ovl = " + RScriptExporter::quoted(OvlExporter("  ", "\n").toString(engine.get())) +
                          "\n\n"));
    // Each backslash doubles and each quote gains a backslash.
    EXPECT_NE(std::string::npos, script.find("\nengine.ovdFile = \"C:\\\\data\\\\\\\"x\\\".ovd\"\n"));
    EXPECT_NE(std::string::npos, script.find("scale_color_gradient(low=\"a\\\"b\", high=\"red\")"));
    // The PDF takes the valid part of the name; the title keeps the name as it is.
    EXPECT_NE(std::string::npos, script.find("    ggsave(paste0(\"xsystemid\", \".pdf\"), engine.plots)\n"));
    EXPECT_NE(std::string::npos, script.find("ncol=2, top=engine.name)\n"));
    // Without the texts' own quotes, none is left unescaped: the escaped name never closes its string.
    EXPECT_EQ(std::string::npos, script.find("system(\"id\")"));
}

TEST(RScriptExporterTest, TitlesOfVariablesAreEscaped) {
    // lineEngine's output names appear inside ggtitle strings.
    std::unique_ptr<Engine> engine = lineEngine();
    // A quote in a variable name must be escaped inside the titles.
    engine->getOutputVariable(0)->setName("y\"z");
    const std::string plots = plotsOverFirstInput(engine.get());
    EXPECT_NE(std::string::npos, plots.find("    ggtitle(\"x vs y\\\"z\")\n"));
    EXPECT_NE(std::string::npos, plots.find("    ggtitle(\"y\\\"z vs x\")\n"));
}

TEST(RScriptExporterTest, ColumnNamesInThePlotCodeCannotInjectCode) {
    // Column names in aes are bare R code, not strings, so they cannot be quoted.
    std::unique_ptr<Engine> engine = lineEngine();
    // The name is reduced to its valid characters, giving xsystemid, so no bracket or quote is
    // left to end the aes call.
    engine->getInputVariable(0)->setName("x), system(\"id\"), (");
    const std::string plots = plotsOverFirstInput(engine.get());
    EXPECT_NE(std::string::npos, plots.find("ggplot(engine.df, aes(xsystemid, y))"));
    EXPECT_EQ(std::string::npos, plots.find("system(\"id\")"));
}

TEST(RScriptExporterTest, PdfOfAnEngineWithoutValidNameIsUnnamed) {
    // An empty name, one of spaces alone and one of punctuation alone each leave no valid
    // characters.
    const char* const names[] = {"", "   ", "!?"};
    const RScriptExporter exporter;
    // A fresh engine per name keeps each case on its own.
    for (const char* name : names) {
        std::unique_ptr<Engine> engine = lineEngine();
        engine->setName(name);
        std::ostringstream writer;
        exporter.writeScriptPlots(writer, engine.get(), engine->getInputVariable(0), engine->getInputVariable(0), {});
        EXPECT_NE(std::string::npos, writer.str().find("    ggsave(paste0(\"unnamed\", \".pdf\"), engine.plots)\n"))
            << "name <" << name << ">";
    }
}

// Runs the scripts with R in a folder of their own. R with ggplot2, data.table and gridExtra is part of
// the test machine; without Rscript on the path these tests are skipped.
class RScriptRunTest : public ::testing::Test {
protected:
    // The shell's command -v finds Rscript on the path. When it is missing, the test is skipped
    // before any folder is made, so _folder stays empty.
    void SetUp() override {
        // A nonzero status covers both a missing command and a shell that cannot run it.
        if (std::system("command -v Rscript > /dev/null 2>&1") != 0) {
            GTEST_SKIP() << "Rscript is not on the path";
        }
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern string becomes the new
        // folder's path.
        std::string pattern = ::testing::TempDir() + "rscript_run_XXXXXX";
        // A null result means the folder could not be made, and the test stops there.
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        _folder = pattern + "/";
    }

    // Removes the folder with everything R wrote into it; errors are ignored so cleanup never
    // fails the test.
    void TearDown() override {
        // A skipped test never set _folder, so there is nothing to remove.
        if (!_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_folder, ignored);
        }
    }

    // Writes the script to the folder, runs it there and returns whether R succeeded; R's output goes
    // to the test's log when it fails.
    bool run(const std::string& script) {
        // The script is written under a fixed name inside the test's own folder.
        writeFile(_folder + "script.R", script);
        // Running from inside the folder makes ggsave's relative PDF name and any other relative
        // file land there; both of R's output streams go to r.log.
        const int status = std::system(("cd '" + _folder + "' && Rscript script.R > r.log 2>&1").c_str());
        if (status != 0) {
            ADD_FAILURE() << "Rscript failed:\n" << readFile(_folder + "r.log");
        }
        return status == 0;
    }

    // A PDF file starts with "%PDF"; rfind at position 0 tests only the start, and a missing file
    // reads as empty and fails.
    bool isPdf(const std::string& name) const { return readFile(_folder + name).rfind("%PDF", 0) == 0; }

    // Holds the path of the test's folder with a trailing slash, or stays empty when SetUp
    // skipped.
    std::string _folder;
};

TEST_F(RScriptRunTest, EmbeddedDatasetDrawsTheSurfacesIntoThePdf) {
    // kSumEngine's sums give a surface whose contours R must be able to draw.
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    // A name that would run R code creating a file if it escaped its string, and a description with a backslash,
    // a quote, control characters, a line feed and a byte that is no UTF-8, which must all reach R exactly.
    engine->setName("x\"; file.create(\"injected\"); \"");
    engine->setDescription("C:\\Users\\x \"quoted\"\t\r\x01\nsecond line, caf\xe9 in Latin-1");
    // 16 values per input with AllVariables give the grid. The extra R line writes the name and
    // description back to a file, to compare with what went in.
    const std::string script =
        RScriptExporter().toString(engine.get(), engine->getInputVariable(0), engine->getInputVariable(1), 16,
                                   OvdExporter::AllVariables, engine->outputVariables()) +
        "writeLines(c(engine.name, engine.description), \"texts.txt\")\n";
    ASSERT_TRUE(run(script));
    // The PDF is named after the valid characters of the engine's name.
    EXPECT_TRUE(isPdf("xfile.createinjected.pdf"));
    // Had the name left its string, R would have created this file.
    EXPECT_FALSE(fileExists(_folder + "injected"));
    // writeLines ends each text with a line feed, and the texts must match the engine's byte for
    // byte.
    EXPECT_EQ(engine->getName() + "\n" + engine->getDescription() + "\n", readFile(_folder + "texts.txt"));
}

TEST_F(RScriptRunTest, LoadedDatasetDrawsTheLinesIntoThePdf) {
    // y equals x and z equals twice x, so both outputs have real values for the line plots.
    std::unique_ptr<Engine> engine = engineOf(
        "Engine: loaded\n"
        "InputVariable: x\n  range: 0 1\n  term: any Ramp 0 1\n"
        "OutputVariable: y\n  range: 0 1\n  defuzzifier: WeightedAverage\n  term: same Linear 1 0\n"
        "OutputVariable: z\n  range: 0 2\n  defuzzifier: WeightedAverage\n  term: twice Linear 2 0\n"
        "RuleBlock:\n  rule: if x is any then y is same and z is twice\n");
    // An absolute path inside the test folder, so the script finds the data wherever R runs.
    const std::string dataFile = _folder + "loaded.ovd";
    // The data file is written with a space separator, which both fread and read.table can read.
    OvdExporter(" ").toFile(dataFile, engine.get(), 16, OvdExporter::AllVariables);
    std::ostringstream script;
    // Same input twice: line plots over x of both y and z, read from the file.
    RScriptExporter().writeScriptLoadingDataset(engine.get(), script, engine->getInputVariable(0),
                                                engine->getInputVariable(0), dataFile, engine->outputVariables());
    ASSERT_TRUE(run(script.str()));
    EXPECT_TRUE(isPdf("loaded.pdf"));
}

}  // namespace
}  // namespace test
}  // namespace ov
