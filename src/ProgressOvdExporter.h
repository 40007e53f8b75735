// A dataset writer that counts every row it writes, and every line it reads, into an export's progress, which
// ends the rows by throwing ExportProgress::Cancelled when the user cancels.
#pragma once

#include "ov/imex/OvdExporter.h"

#include <cstddef>
#include <iosfwd>
#include <vector>

namespace ovqt {

class ExportProgress;

class ProgressOvdExporter : public ov::OvdExporter {
public:
    // The switches and separator of the exporter given; progress is not owned, and may be null to count nothing.
    ProgressOvdExporter(const ov::OvdExporter& exporter, ExportProgress* progress);
    // Counts into the same progress.
    ProgressOvdExporter* clone() const override;

    using ov::OvdExporter::write;
    // Every row, of the grid or of a file, passes here.
    void write(ov::Engine* engine, std::ostream& writer, const std::vector<ov::scalar>& inputValues,
               const std::vector<ov::InputVariable*>& activeVariables) const override;
    // Every line read from a file, a row or not, passes here.
    void lineRead(std::istream& reader, std::size_t lineNumber) const override;

private:
    ExportProgress* _progress;
};

}  // namespace ovqt
