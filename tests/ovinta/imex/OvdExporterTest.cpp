/*
 * Drives OvdExporter over small engines read from text by engineOf, in three ways: a grid of
 * values spread over the input ranges, single rows of given values, and rows read from a stream.
 * Each row is written as input values, then output values, joined by the separator, after an
 * optional header. The tests check row counts and which input turns fastest, that the engine keeps
 * the values of the last row it evaluated, and which errors are raised and where. They also check
 * the line reader with its hook and its one-mebibyte bound. linesOf, readFile and temporaryPath
 * turn written text and files back into lines for comparison.
 */
#include "EngineSamples.h"
#include "TestSupport.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/imex/OvdExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ov {
namespace test {
namespace {

// Inputs a (0..1) and b (0..10); the output is a + b whenever the engine is evaluated.
const char* const kSumEngine =
    "Engine: sum\n"
    "InputVariable: a\n  range: 0 1\n  term: low Ramp 1 0\n  term: high Ramp 0 1\n"
    "InputVariable: b\n  range: 0 10\n  lock-range: true\n"
    "OutputVariable: out\n  range: 0 20\n  defuzzifier: WeightedAverage\n  term: sum Linear 1 1 0\n"
    "RuleBlock:\n  disjunction: Maximum\n  rule: if a is low or a is high then out is sum\n";

// Three inputs without rules: the output stays without value.
std::unique_ptr<Engine> threeInputs() {
    // With no rule block, nothing sets the output, so every row ends in nan after the three inputs
    // a, b and c.
    return engineOf(
        "InputVariable: a\n  range: 0 1\nInputVariable: b\n  range: 0 1\nInputVariable: c\n  range: 0 1\n"
        "OutputVariable: out\n  range: 0 1\n");
}

// getline does not yield an empty last element after a final line feed, so the size of the vector
// equals the number of rows written.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream reader(text);
    std::string line;
    while (std::getline(reader, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string readFile(const std::string& path) {
    // Binary mode returns the file's bytes unchanged, so line ends can be compared exactly.
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Names are joined straight onto the temporary directory with an "ovd_" prefix.
std::string temporaryPath(const std::string& name) { return ::testing::TempDir() + "ovd_" + name; }

// With 1024 values over two inputs, each input gets sqrt(1024) = 32 values. The step for a is 1/31
// ≈ 0.032 and the step for b is 10/31 ≈ 0.323. Rows 1 to 32 walk b with a at 0, row 33 moves a one
// step, and row 1024 has both inputs at their maximum, giving out = 1 + 10.
TEST(OvdExporterTest, DefaultGridOf1024ValuesOverTwoInputs) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    const std::string text = exporter.toString(engine.get());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ('\n', text.back());
    const std::vector<std::string> lines = linesOf(text);
    ASSERT_EQ(1u + 1024u, lines.size());
    EXPECT_EQ("a b out", lines.at(0));
    EXPECT_EQ("0.000 0.000 0.000", lines.at(1));
    // 32 values per input; the last input turns fastest.
    EXPECT_EQ("0.000 0.323 0.323", lines.at(2));
    EXPECT_EQ("0.000 10.000 10.000", lines.at(32));
    EXPECT_EQ("0.032 0.000 0.032", lines.at(33));
    EXPECT_EQ("1.000 10.000 11.000", lines.at(1024));
    // The engine is left at the last row.
    EXPECT_EQ(11.0, engine->getOutputVariable(0)->getValue());
}

// values is the requested count, scope says whether it is a total or a count per input, and rows
// is the expected number of lines.
struct GridCase {
    int values;
    OvdExporter::ScopeOfValues scope;
    std::size_t rows;
};

TEST(OvdExporterTest, RowCountsOfTheGrid) {
    // AllVariables takes the whole part of the cube root over three inputs: 1024 gives 10.08, so
    // 10, so 1000 rows. 8 gives 2 per input, so 8 rows. EachVariable with 3 gives 3^3 = 27 rows.
    // Any count of 1 or less gives a single row.
    const GridCase cases[] = {
        // 1000^(1/3) is 9.999999999999998 in double precision.
        {1000, OvdExporter::AllVariables, 729},
        {1024, OvdExporter::AllVariables, 1000},
        {8, OvdExporter::AllVariables, 8},
        {3, OvdExporter::EachVariable, 27},
        {1, OvdExporter::AllVariables, 1},
        {0, OvdExporter::AllVariables, 1},
        {-5, OvdExporter::AllVariables, 1},
        {1, OvdExporter::EachVariable, 1},
        {0, OvdExporter::EachVariable, 1},
        {std::numeric_limits<int>::min(), OvdExporter::EachVariable, 1},
        {std::numeric_limits<int>::min(), OvdExporter::AllVariables, 1},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.values) + (c.scope == OvdExporter::AllVariables ? " all" : " each"));
        std::unique_ptr<Engine> engine = threeInputs();
        OvdExporter exporter(" ");
        // With the header off, every line counted is a row.
        exporter.setExportHeader(false);
        const std::vector<std::string> lines = linesOf(exporter.toString(engine.get(), c.values, c.scope));
        ASSERT_EQ(c.rows, lines.size());
        // A grid of one row puts every active variable at its minimum.
        EXPECT_EQ("0.000 0.000 0.000 nan", lines.front());
        EXPECT_EQ(c.rows == 1 ? "0.000 0.000 0.000 nan" : "1.000 1.000 1.000 nan", lines.back());
    }
}

TEST(OvdExporterTest, EachVariableSpacesValuesEvenly) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    OvdExporter exporter("\t");
    exporter.setExportHeader(false);
    exporter.setExportOutputValues(false);
    std::ostringstream writer;
    // EachVariable with 5 gives 5 values per input: a steps by 1/4 = 0.25 and b by 10/4 = 2.5, for
    // 25 rows. With outputs off, only the two input columns are written, joined by a tab.
    exporter.write(engine.get(), writer, 5, OvdExporter::EachVariable);
    const std::vector<std::string> lines = linesOf(writer.str());
    ASSERT_EQ(25u, lines.size());
    const char* const firstColumn[] = {"0.000", "0.250", "0.500", "0.750", "1.000"};
    const char* const secondColumn[] = {"0.000", "2.500", "5.000", "7.500", "10.000"};
    for (std::size_t i = 0; i < 5; ++i) {
        for (std::size_t j = 0; j < 5; ++j) {
            EXPECT_EQ(std::string(firstColumn[i]) + "\t" + secondColumn[j], lines.at(5 * i + j));
        }
    }
}

TEST(OvdExporterTest, InactiveInputKeepsItsValue) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    // The null entry in the active list leaves b out of the grid, so b keeps this 7. Each row then
    // shows out = a + 7.
    engine->getInputVariable(1)->setValue(7.0);
    const OvdExporter exporter(" ");
    const std::vector<InputVariable*> active = {engine->getInputVariable(0), nullptr};
    // The root is still taken over both inputs: 32 rows, not 1024.
    const std::vector<std::string> lines =
        linesOf(exporter.toString(engine.get(), 1024, OvdExporter::AllVariables, active));
    ASSERT_EQ(1u + 32u, lines.size());
    EXPECT_EQ("0.000 7.000 7.000", lines.at(1));
    EXPECT_EQ("1.000 7.000 8.000", lines.at(32));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(std::string::npos, lines.at(i).find(" 7.000 ")) << lines.at(i);
    }
}

TEST(OvdExporterTest, ActiveListOfTheWrongLengthFailsAfterTheHeader) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    std::ostringstream writer;
    const std::vector<InputVariable*> tooShort = {engine->getInputVariable(0)};
    expectOvErrorAt([&] { exporter.write(engine.get(), writer, 16, OvdExporter::AllVariables, tooShort); },
                    "[exporter error] number of active variables <1> must match the number of input variables "
                    "in the engine <2>",
                    "src/imex/OvdExporter::ov::OvdExporter::write");
    // The header is written before the length of the active list is checked, so it stays in the
    // stream.
    EXPECT_EQ("a b out\n", writer.str());
    std::ostringstream row;
    expectOvError(
        [&] {
            exporter.write(engine.get(), row, {0.5, 5.0}, tooShort);
        },
        "[exporter error] number of active variables <1> must match the number of input variables "
        "in the engine <2>");
    // The single-row form checks the list before writing anything.
    EXPECT_EQ("", row.str());
}

TEST(OvdExporterTest, EngineWithoutInputsGivesOneEmptyRowWithoutEvaluation) {
    // Any number of values, with either scope: the power over no inputs is infinite or zero.
    const int counts[] = {0, 1, 1024, std::numeric_limits<int>::max(), -7};
    for (int values : counts) {
        for (OvdExporter::ScopeOfValues scope : {OvdExporter::AllVariables, OvdExporter::EachVariable}) {
            SCOPED_TRACE(values);
            std::unique_ptr<Engine> engine = engineOf("OutputVariable: out\n  range: 0 1\n");
            // This value surviving shows that the engine was never evaluated. The output "out\n\n"
            // is the header followed by one empty row.
            engine->getOutputVariable(0)->setValue(5.0);
            const OvdExporter exporter(" ");
            EXPECT_EQ("out\n\n", exporter.toString(engine.get(), values, scope));
            EXPECT_EQ(5.0, engine->getOutputVariable(0)->getValue());
        }
    }
}

TEST(OvdExporterTest, SingleRows) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    std::ostringstream writer;
    // Values beyond the inputs are ignored.
    exporter.write(engine.get(), writer, {0.5, 2.0, 99.0});
    // A locked input shows the value it was given, and is evaluated at its maximum.
    exporter.write(engine.get(), writer, {0.0, 12.0});
    // b is locked to 0..10, so 12 is held at 10. The row shows 12.000 but out is 10.000.
    EXPECT_EQ(10.0, engine->getInputVariable(1)->getValue());
    // No values: an empty line and no evaluation.
    exporter.write(engine.get(), writer, std::vector<scalar>());
    EXPECT_EQ("0.500 2.000 2.500\n0.000 12.000 10.000\n\n", writer.str());
    EXPECT_EQ(10.0, engine->getOutputVariable(0)->getValue());

    // Fewer values than inputs is an error, unlike extra values.
    expectOvErrorAt([&] { exporter.write(engine.get(), writer, {0.5}); },
                    "[export error] engine has <2> input variables, but input data provides <1> values",
                    "src/imex/OvdExporter::ov::OvdExporter::write");
}

TEST(OvdExporterTest, HeaderAndValueSwitches) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    OvdExporter exporter(", ");
    // Header names are joined by the separator, here ", ".
    EXPECT_EQ("a, b, out", exporter.header(engine.get()));
    exporter.setExportInputValues(false);
    EXPECT_EQ("out", exporter.header(engine.get()));
    EXPECT_EQ("out\n1.500\n", [&] {
        std::istringstream reader("0.5 1");
        return exporter.toString(engine.get(), reader);
    }());
    exporter.setExportInputValues(true);
    exporter.setExportOutputValues(false);
    EXPECT_EQ("a, b", exporter.header(engine.get()));

    // Both off: empty header and rows, yet every row is evaluated.
    exporter.setExportInputValues(false);
    EXPECT_EQ("", exporter.header(engine.get()));
    // An empty header line plus 2^2 = 4 empty rows gives five line feeds. The last row sets a = 1
    // and b = 10, so out is 11.
    EXPECT_EQ("\n\n\n\n\n", exporter.toString(engine.get(), 2, OvdExporter::EachVariable));
    EXPECT_EQ(11.0, engine->getOutputVariable(0)->getValue());

    exporter.setExportHeader(false);
    // One value per input with no header gives one empty row.
    EXPECT_EQ("\n", exporter.toString(engine.get(), 1, OvdExporter::EachVariable));
    EXPECT_FALSE(exporter.exportsHeader());
    EXPECT_FALSE(exporter.exportsInputValues());
    EXPECT_FALSE(exporter.exportsOutputValues());
}

TEST(OvdExporterTest, RowsReadFromText) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    // A first line that does not convert is a header; comments are skipped; an empty line gives an empty row.
    std::istringstream reader("a b\n0 1\n  # a comment\n\n 2\t3 \n");
    EXPECT_EQ("a b out\n0.000 1.000 1.000\n\n2.000 3.000 5.000\n", exporter.toString(engine.get(), reader));

    // Only the very first line may be a header. After a comment, "a b" is taken as a row and fails
    // to convert.
    std::istringstream late("# a comment\na b\n");
    expectOvErrorAt([&] { exporter.toString(engine.get(), late); }, "[conversion error] from <a> to scalar",
                    "src/Operation::ov::Operation::toScalar");

    // Conversion errors are never decorated with the line.
    std::istringstream lateWritten("# a comment\na b\n");
    std::ostringstream writer;
    // Like the reader form, the writer form adds no line number to a conversion error.
    expectOvError([&] { exporter.write(engine.get(), writer, lateWritten); }, "[conversion error] from <a> to scalar");
}

TEST(OvdExporterTest, OnlyTheWriterFormTellsTheLineOfAFailedRow) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    // Line numbers count every line: the comment is 1, "0 1" is 2, the empty line is 3, and "5",
    // which has one value for two inputs, is 4.
    const std::string text = "# comment\n0 1\n\n5\n0 2\n";
    const std::string words = "[export error] engine has <2> input variables, but input data provides <1> values";

    std::istringstream reader(text);
    std::ostringstream writer;
    try {
        exporter.write(engine.get(), writer, reader);
        ADD_FAILURE() << "nothing was thrown";
    } catch (const Exception& ex) {
        const std::string message = ex.what();
        // Only the form that writes to a stream appends " writing line <n>" to the exporter's
        // message.
        const std::string suffix = " writing line <4>\n";
        ASSERT_GT(message.size(), suffix.size());
        EXPECT_EQ(suffix, message.substr(message.size() - suffix.size()));
        EXPECT_TRUE(isOvMessage(message.substr(0, message.size() - suffix.size()), words,
                                "src/imex/OvdExporter::ov::OvdExporter::write"));
    }
    // Rows written before the error stay written.
    EXPECT_EQ("a b out\n0.000 1.000 1.000\n\n", writer.str());

    std::istringstream again(text);
    // The string form raises the bare message with no line number.
    expectOvError([&] { exporter.toString(engine.get(), again); }, words);
}

// Lines are read as std::getline reads them: the line feed ends a line and is dropped, anything else stays.
TEST(OvdExporterTest, ReadLineSplitsAsGetline) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"one empty line", "\n", {""}},
        {"last line without line feed", "a\n\nb", {"a", "", "b"}},
        {"carriage returns and NUL stay", std::string("a\r\n\0b\n", 6), {"a\r", std::string("\0b", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream reader(c.text);
        std::vector<std::string> lines;
        std::string line;
        // Reading stops at the first result that is not LineEnd. A last line with no line feed
        // still counts as LineEnd.
        while (OvdExporter::readLine(reader, line) == OvdExporter::LineEnd) {
            lines.push_back(line);
        }
        EXPECT_EQ(c.lines, lines);
        // After the last line the stream has both failbit and eofbit set.
        EXPECT_TRUE(reader.fail() && reader.eof());
        // A further call reports StreamEnd and leaves the line empty.
        EXPECT_EQ(OvdExporter::StreamEnd, OvdExporter::readLine(reader, line));
        EXPECT_TRUE(line.empty());
    }
}

TEST(OvdExporterTest, ALineIsBoundedAtOneMebibyte) {
    EXPECT_EQ(std::size_t(1048576), OvdExporter::maximumLineLength);
    const std::size_t bound = OvdExporter::maximumLineLength;
    struct Case {
        const char* what;
        std::string text;
        OvdExporter::LineRead read;
        std::size_t kept;
    };
    const Case cases[] = {
        {"at the bound", std::string(bound, 'x') + "\nnext\n", OvdExporter::LineEnd, bound},
        {"at the bound, at the end", std::string(bound, 'x'), OvdExporter::LineEnd, bound},
        {"one past the bound", std::string(bound + 1, 'x') + "\n", OvdExporter::LineTooLong, bound},
        {"far past the bound", std::string(3 * bound, 'x'), OvdExporter::LineTooLong, bound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream reader(c.text);
        std::string line;
        EXPECT_EQ(c.read, OvdExporter::readLine(reader, line));
        EXPECT_EQ(c.kept, line.size());
        if (c.read == OvdExporter::LineTooLong) {
            // Read no further than the byte that shows it.
            EXPECT_EQ(std::streamoff(bound + 1), std::streamoff(reader.tellg()));
        }
    }
}

// A row at the bound is read; a line one byte longer is refused by its number, never taken for the header.
TEST(OvdExporterTest, RowsReadRefuseALineLongerThanTheBound) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    // "0 1" padded with spaces to exactly maximumLineLength bytes. Appending any one character
    // makes the line one byte too long.
    const std::string padded = "0 1" + std::string(OvdExporter::maximumLineLength - 3, ' ');
    std::istringstream atBound("# c\n" + padded + "\n");
    EXPECT_EQ("a b out\n0.000 1.000 1.000\n", exporter.toString(engine.get(), atBound));

    struct Case {
        const char* what;
        std::string text;
        const char* words;
        const char* written;
    };
    const Case cases[] = {
        {"on line 1", padded + " \n0 1\n", "[export error] line <1> is longer than <1048576> bytes", "a b out\n"},
        {"after a row and a comment", "0 1\n# c\n" + padded + "#\n",
         "[export error] line <3> is longer than <1048576> bytes", "a b out\n0.000 1.000 1.000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream text(c.text);
        expectOvErrorAt([&] { exporter.toString(engine.get(), text); }, c.words,
                        "src/imex/OvdExporter::ov::OvdExporter::write");
        // The writer's form names the line already: no " writing line" after it.
        std::istringstream written(c.text);
        std::ostringstream writer;
        expectOvErrorAt([&] { exporter.write(engine.get(), writer, written); }, c.words,
                        "src/imex/OvdExporter::ov::OvdExporter::write");
        // Rows written before the long line stay in the stream.
        EXPECT_EQ(c.written, writer.str());
    }
}

// Every line read reaches the hook, comments and empty ones too; a hook that throws ends the reading.
TEST(OvdExporterTest, EveryLineReadReachesTheHook) {
    // Stop is a type of the test's own, so it can be seen leaving write unchanged.
    struct Stop {};
    class Counting : public OvdExporter {
    public:
        Counting() : OvdExporter(" ") {}
        void lineRead(std::istream& /*reader*/, std::size_t lineNumber) const override {
            lines.push_back(lineNumber);
            if (lineNumber == stopAt) throw Stop();
        }
        mutable std::vector<std::size_t> lines;
        std::size_t stopAt = 0;
    };
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const std::string text = "a b\n# c\n\n0 1\n  # d\n2 3";
    Counting all;
    std::istringstream reader(text);
    EXPECT_EQ("a b out\n\n0.000 1.000 1.000\n2.000 3.000 5.000\n", all.toString(engine.get(), reader));
    EXPECT_EQ(std::vector<std::size_t>({1, 2, 3, 4, 5, 6}), all.lines);

    Counting stopped;
    stopped.stopAt = 5;
    std::istringstream again(text);
    std::ostringstream writer;
    EXPECT_THROW(stopped.write(engine.get(), writer, again), Stop);
    EXPECT_EQ("a b out\n\n0.000 1.000 1.000\n", writer.str());
    EXPECT_EQ(std::vector<std::size_t>({1, 2, 3, 4, 5}), stopped.lines);
}

TEST(OvdExporterTest, ASeparatorThatIsNoWhiteSpaceDoesNotReadBack) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    OvdExporter comma(",");
    comma.setExportHeader(false);
    const std::string text = comma.toString(engine.get(), 4, OvdExporter::AllVariables);
    // Four values over two inputs give 2 per input, so each input is at its minimum or maximum.
    EXPECT_EQ("0.000,0.000,0.000\n0.000,10.000,10.000\n1.000,0.000,1.000\n1.000,10.000,11.000\n", text);
    const OvdExporter blank(" ");
    std::istringstream reader(text);
    // The first line does not convert, so it is taken as the header. The second line is then one
    // word that fails.
    expectOvError([&] { blank.toString(engine.get(), reader); },
                  "[conversion error] from <0.000,10.000,10.000> to scalar");
    std::istringstream firstOnly("0.000,0.000\n");
    // A single line that does not convert is only a header, so only the engine's own header is
    // written.
    EXPECT_EQ("a b out\n", blank.toString(engine.get(), firstOnly));
}

TEST(OvdExporterTest, ParseAndParseValues) {
    const OvdExporter exporter(" ");
    // Both empty text and text starting with "#" parse to no values.
    EXPECT_TRUE(exporter.parse("").empty());
    EXPECT_TRUE(exporter.parse("# 1 2").empty());
    // parse does not trim: the "#" is then a word.
    expectOvError([&] { exporter.parse(" # 1"); }, "[conversion error] from <#> to scalar");
    EXPECT_EQ(std::vector<scalar>({1.0, -2.5, 3.0}), exporter.parse(" 1\t-2.5\v 3e0 "));
    // parseValues reads nan, inf and -inf. Commas and semicolons do not separate values; they stay
    // inside one word.
    const std::vector<scalar> special = OvdExporter::parseValues("nan inf -inf");
    ASSERT_EQ(3u, special.size());
    EXPECT_TRUE(std::isnan(special.at(0)));
    EXPECT_EQ(inf, special.at(1));
    EXPECT_EQ(-inf, special.at(2));
    EXPECT_TRUE(OvdExporter::parseValues("  \t ").empty());
    expectOvError([] { OvdExporter::parseValues("1,2"); }, "[conversion error] from <1,2> to scalar");
    expectOvError([] { OvdExporter::parseValues("1;2"); }, "[conversion error] from <1;2> to scalar");
}

TEST(OvdExporterTest, FilesOfTheGridAndOfRows) {
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    const std::string path = temporaryPath("grid.ovd");

    // The base's form adds one line end after the text; the class's own forms add nothing.
    exporter.toFile(path, engine.get());
    const std::string inherited = readFile(path);
    EXPECT_EQ(exporter.toString(engine.get()) + "\n", inherited);

    exporter.toFile(path, engine.get(), 4, OvdExporter::AllVariables);
    EXPECT_EQ(exporter.toString(engine.get(), 4, OvdExporter::AllVariables), readFile(path));

    std::istringstream rows("0 1\n1 2\n");
    exporter.toFile(path, engine.get(), rows);
    EXPECT_EQ("a b out\n0.000 1.000 1.000\n1.000 2.000 3.000\n", readFile(path));

    // A failed export leaves the file as it was.
    const std::vector<InputVariable*> tooShort = {nullptr};
    // Both a bad active list and a bad row must leave the file's earlier content in place.
    expectOvError([&] { exporter.toFile(path, engine.get(), 4, OvdExporter::AllVariables, tooShort); },
                  "[exporter error] number of active variables <1> must match the number of input variables "
                  "in the engine <2>");
    std::istringstream bad("0 1\n7\n");
    expectOvError([&] { exporter.toFile(path, engine.get(), bad); },
                  "[export error] engine has <2> input variables, but input data provides <1> values");
    EXPECT_EQ("a b out\n0.000 1.000 1.000\n1.000 2.000 3.000\n", readFile(path));
    std::remove(path.c_str());

    const std::string missing = temporaryPath("missing-folder/grid.ovd");
    // A path inside a missing folder fails when the file is created, in both the grid form and the
    // stream form.
    expectOvErrorAt([&] { exporter.toFile(missing, engine.get(), 4, OvdExporter::AllVariables); },
                    "[file error] file <" + missing + "> could not be created",
                    "src/imex/OvdExporter::ov::OvdExporter::toFile");
    std::istringstream more("0 1\n");
    expectOvError([&] { exporter.toFile(missing, engine.get(), more); },
                  "[file error] file <" + missing + "> could not be created");
}

TEST(OvdExporterTest, FilesThatFailAtWritingAreReported) {
    // /dev/full opens for writing but refuses every byte written to it.
    if (!std::ifstream("/dev/full").is_open()) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    const OvdExporter exporter(" ");
    const std::string words = "[file error] file </dev/full> could not be written";
    // Both the grid form and the stream form report a file that opens but cannot be written.
    expectOvErrorAt([&] { exporter.toFile("/dev/full", engine.get(), 4, OvdExporter::AllVariables); }, words,
                    "src/imex/OvdExporter::ov::OvdExporter::toFile");
    std::istringstream rows("0 1\n");
    expectOvErrorAt([&] { exporter.toFile("/dev/full", engine.get(), rows); }, words,
                    "src/imex/OvdExporter::ov::OvdExporter::toFile");
}

TEST(OvdExporterTest, NameCloneAndSettings) {
    OvdExporter exporter("\t");
    exporter.setExportHeader(false);
    exporter.setExportOutputValues(false);
    EXPECT_EQ("OvdExporter", exporter.name());
    // The clone copies the separator and all three switches. Changing the copy's separator leaves
    // the original's tab in place.
    std::unique_ptr<OvdExporter> copy(exporter.clone());
    EXPECT_EQ("OvdExporter", copy->name());
    EXPECT_EQ("\t", copy->getSeparator());
    EXPECT_FALSE(copy->exportsHeader());
    EXPECT_TRUE(copy->exportsInputValues());
    EXPECT_FALSE(copy->exportsOutputValues());
    copy->setSeparator(";");
    EXPECT_EQ("\t", exporter.getSeparator());
}

TEST(OvdExporterTest, NumbersFollowTheLibrarySettings) {
    SettingsGuard settings;
    // setDecimals(1) makes every number carry one decimal. Four values over two inputs give each
    // input its minimum and maximum, which makes four rows.
    setDecimals(1);
    std::unique_ptr<Engine> engine = engineOf(kSumEngine);
    OvdExporter exporter(" ");
    exporter.setExportHeader(false);
    EXPECT_EQ("0.0 0.0 0.0\n0.0 10.0 10.0\n1.0 0.0 1.0\n1.0 10.0 11.0\n",
              exporter.toString(engine.get(), 4, OvdExporter::AllVariables));
}

}  // namespace
}  // namespace test
}  // namespace ov
