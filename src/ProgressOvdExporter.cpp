/*
 * Writes each dataset row through the base exporter and then counts it, and counts each line read,
 * into the export's progress when one was given.
 */
#include "ProgressOvdExporter.h"

#include "ExportProgress.h"

namespace ovqt {

ProgressOvdExporter::ProgressOvdExporter(const ov::OvdExporter& exporter, ExportProgress* progress)
    : ov::OvdExporter(exporter), _progress(progress) {}

ProgressOvdExporter* ProgressOvdExporter::clone() const { return new ProgressOvdExporter(*this); }

void ProgressOvdExporter::write(ov::Engine* engine, std::ostream& writer, const std::vector<ov::scalar>& inputValues,
                                const std::vector<ov::InputVariable*>& activeVariables) const {
    // The base writes the row first, so a Cancelled thrown by rowWritten ends the export with that
    // row already in the stream.
    ov::OvdExporter::write(engine, writer, inputValues, activeVariables);
    if (_progress) _progress->rowWritten();
}

void ProgressOvdExporter::lineRead(std::istream& /*reader*/, std::size_t /*lineNumber*/) const {
    if (_progress) _progress->lineRead();
}

}  // namespace ovqt
