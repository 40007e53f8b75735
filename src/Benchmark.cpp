#include "Benchmark.h"

#include "ui_Benchmark.h"

#include "BenchmarkThread.h"
#include "CloseHold.h"
#include "ExportProgress.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"

#include "ov/Benchmark.h"
#include "ov/imex/OvdExporter.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QSignalBlocker>

#include <fstream>
#include <limits>
#include <new>
#include <utility>

namespace ovqt {

Benchmark::Benchmark(QWidget* parent) : QWidget(parent, Qt::Tool) {
    Operation::removeContextHelpButton(this);
    _thread = new BenchmarkThread(this);
    _ui = std::make_unique<Ui::Benchmark>();
    _ui->setupUi(this);

    _ui->sbx_runs->setToolTip(tr("number of independent runs"));
    _ui->cbx_timeUnits->setToolTip(tr("time units of benchmark"));
    _ui->rbt_generate->setToolTip(tr("benchmark on combinations of input values"));
    _ui->sbx_input_values->setToolTip(tr("number of values equally distributed over the range of each input variable"));
    _ui->sbx_total_values->setToolTip(
        tr("number of combinations based on the number of values for each input variable"));
    _ui->rbt_from_file->setToolTip(tr("benchmark on values from file"));
    _ui->led_from_file->setToolTip(tr("path to file"));
    _ui->led_to_file->setToolTip(tr("path to file"));
    _ui->btn_browse_input->setToolTip(tr("browse..."));
    _ui->btn_browse_output->setToolTip(tr("browse..."));

    auto* source = new QButtonGroup(this);
    source->setExclusive(true);
    source->addButton(_ui->rbt_generate, 0);
    source->addButton(_ui->rbt_from_file, 1);
    connect(source, &QButtonGroup::idToggled, this, [this](int, bool) { onChangeBetweenGenerateAndFile(); });

    _ui->sbx_runs->setValue(Settings().boundedInt("Benchmark/runs", 10, 1, 1000000));
    {
        const QSignalBlocker blocker(_ui->cbx_timeUnits);
        const QStringList units{"nanoseconds", "microseconds", "milliseconds", "seconds", "minutes", "hours"};
        for (int unit = 0; unit < units.size(); ++unit) _ui->cbx_timeUnits->addItem(units[unit], unit);
        const QString stored = Settings().valueOrStoreDefault("Benchmark/timeUnits", "milliseconds").toString();
        int index = _ui->cbx_timeUnits->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0) index = _ui->cbx_timeUnits->findText("milliseconds");
        _ui->cbx_timeUnits->setCurrentIndex(index);
    }
    connect(_ui->cbx_timeUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Benchmark::onChangeUnits);

    _ui->rbt_generate->setChecked(true);
    _ui->pte_summary->setFont(Operation::monospaceFont());
    _ui->progressBar->hide();

    connect(_ui->btn_start, &QAbstractButton::clicked, this, &Benchmark::onClickStart);
    connect(_ui->sbx_input_values, QOverload<int>::of(&QSpinBox::valueChanged), this, &Benchmark::onChangeValues);
    connect(_ui->btn_browse_input, &QAbstractButton::clicked, this, &Benchmark::onClickFromFile);
    connect(_ui->btn_browse_output, &QAbstractButton::clicked, this, &Benchmark::onClickToFile);
    for (QLineEdit* edit : {_ui->led_to_file, _ui->led_from_file}) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit](const QString& text) { onChangeFileName(edit, text); });
    }
    // The worker's signals arrive queued, in the order they were emitted.
    connect(_thread, &QThread::started, this, &Benchmark::onStartBenchmark);
    connect(_thread, QOverload<const QString&>::of(&BenchmarkThread::progress), _ui->pte_summary,
            &QPlainTextEdit::appendPlainText);
    connect(_thread, QOverload<int>::of(&BenchmarkThread::progress), _ui->progressBar, &QProgressBar::setValue);
    connect(_thread, &BenchmarkThread::stopped, this, [this] { _runStopped = true; });
    connect(_thread, &QThread::finished, this, &Benchmark::onFinishBenchmark);
}

Benchmark::~Benchmark() {
    Operation::disconnectChildren(this);
    // The worker evaluates this window's engine: it must be done before the engine goes.
    _thread->stop();
}

void Benchmark::setEngine(const ov::Engine* engine) {
    // The worker must not evaluate the engine while it is replaced.
    _thread->stop();
    _engine = engine != nullptr ? *engine : ov::Engine();
    onChangeValues();
    _ui->btn_start->setFocus();
}

const ov::Engine& Benchmark::engine() const { return _engine; }

BenchmarkThread* Benchmark::thread() const { return _thread; }

qint64 Benchmark::combinations(qint64 values, int inputVariables) {
    const int variables = inputVariables < 2 ? 1 : inputVariables;
    if (values <= 1) return values < 0 ? 0 : values;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 total = 1;
    for (int i = 0; i < variables; ++i) {
        if (total > largest / values) return largest;
        total *= values;
    }
    return total;
}

void Benchmark::onChangeUnits() { Settings().setValue("Benchmark/timeUnits", _ui->cbx_timeUnits->currentText()); }

void Benchmark::onChangeValues() {
    const qint64 total =
        combinations(_ui->sbx_input_values->value(), static_cast<int>(_engine.numberOfInputVariables()));
    if (total <= maximumCombinations) {
        _ui->sbx_total_values->setValue(static_cast<int>(total));
        return;
    }
    MessageBox::error(this, "Evaluation Error", Operation::preformatted("Too many values to evaluate the engine."),
                      QString());
}

void Benchmark::onClickFromFile() {
    const QString path =
        FileDialogs::getOpenFileNameInRecent(this, "Select input dataset", "Ovinta Dataset (*.ovd);;All files (*.*)");
    if (path.isEmpty()) return;
    _ui->led_from_file->setText(path);
    _ui->rbt_from_file->setChecked(true);
}

void Benchmark::onClickToFile() {
    const QString path = FileDialogs::getSaveFileNameInRecent(this, "Export to", "Text file (*.txt)");
    if (path.isEmpty()) return;
    _ui->led_to_file->setText(path);
    _ui->cbx_save_file->setChecked(true);
}

void Benchmark::onChangeFileName(QLineEdit* edit, const QString& text) {
    if (edit == _ui->led_to_file) {
        _ui->cbx_save_file->setChecked(!text.isEmpty());
    } else if (edit == _ui->led_from_file) {
        // Unticking a button of the exclusive group does nothing: an empty path keeps the choice.
        _ui->rbt_from_file->setChecked(!text.isEmpty());
    }
}

void Benchmark::onChangeBetweenGenerateAndFile() {
    const bool generate = _ui->rbt_generate->isChecked();
    const bool fromFile = _ui->rbt_from_file->isChecked();
    _ui->sbx_input_values->setEnabled(generate);
    _ui->sbx_total_values->setEnabled(generate);
    _ui->led_from_file->setEnabled(fromFile);
    _ui->btn_browse_input->setEnabled(fromFile);
    if (generate) _ui->sbx_input_values->setFocus();
    if (fromFile) _ui->led_from_file->setFocus();
}

bool Benchmark::prepare(ov::Benchmark& benchmark) {
    const QString path = _ui->led_from_file->text();
    if (_ui->rbt_generate->isChecked()) {
        const int values = _ui->sbx_input_values->value();
        // A grid this large would take more memory than the machine has and end the program unsaved.
        if (combinations(values, static_cast<int>(_engine.numberOfInputVariables())) > maximumCombinations) {
            MessageBox::error(this, "Evaluation Error",
                              Operation::preformatted("Too many values to evaluate the engine."), QString());
            return false;
        }
        try {
            // Safe beside a run in progress: making the grid only reads the number of inputs and their
            // ranges, which evaluating the engine never changes.
            benchmark.prepare(values, ov::OvdExporter::EachVariable);
        } catch (const std::bad_alloc&) {
            MessageBox::error(
                this, "Benchmark Error",
                Operation::preformatted("Not enough memory for the combinations of input values."),
                QString::number(combinations(values, static_cast<int>(_engine.numberOfInputVariables()))));
            return false;
        }
        return true;
    }

    std::ifstream reader;
    if (!Operation::openForReading(path, reader)) {
        MessageBox::error(this, "Benchmark Error",
                          Operation::preformatted("File to read dataset from could not be opened"),
                          Operation::unopenedFileText(path));
        return false;
    }
    // A large dataset is read between events, with its progress and Cancel once it takes a while; meanwhile a
    // close of this window, deleted once closed, waits.
    const CloseHold hold(this);
    ExportProgress progress(this, path, -1, false);
    progress.describeReading("Reading Dataset");
    progress.followInput(&reader, QFileInfo(path).size());
    QString error;
    try {
        benchmark.prepare(reader, -1, [&progress](std::size_t) { progress.lineRead(); });
    } catch (const ExportProgress::Cancelled&) {
        // The user's own choice needs no box; nothing starts and a run in progress goes on.
        return false;
    } catch (const std::bad_alloc&) {
        error = "Not enough memory for the values of the dataset.";
    } catch (const std::exception& e) {
        error = Operation::escapeHtml(QString::fromStdString(e.what()));
    }
    progress.close();
    if (error.isEmpty()) return true;
    MessageBox::error(this, "Benchmark Error", Operation::preformatted(error), path);
    return false;
}

void Benchmark::onClickStart() {
    Settings settings;
    // The library's tolerance is the setting "macheps", taken at the start.
    settings.noteDefaultMadeOf("Benchmark/tolerance", ov::macheps(), "macheps");
    const double tolerance =
        settings.boundedReal("Benchmark/tolerance", ov::macheps(), 0.0, std::numeric_limits<double>::max());
    // The name and the inputs' ranges are only read, so this may happen while a run evaluates the engine.
    ov::Benchmark benchmark(_engine.getName(), &_engine, tolerance);
    if (!prepare(benchmark)) return;

    // A run in progress ends before its next row; its summary and its finished() still arrive.
    _thread->stop();
    _thread->setBenchmark(std::move(benchmark));
    _thread->setRuns(_ui->sbx_runs->value());
    _thread->setTimeUnit(_ui->cbx_timeUnits->currentData().toInt());
    _thread->start();
}

void Benchmark::onStartBenchmark() {
    _ui->pte_summary->clear();
    _ui->progressBar->show();
    Settings().setValue("Benchmark/runs", _ui->sbx_runs->value());
}

void Benchmark::onFinishBenchmark() {
    _ui->progressBar->hide();
    const bool stopped = std::exchange(_runStopped, false);
    if (!_ui->cbx_save_file->isChecked()) return;
    if (stopped) {
        // The summary of a stopped run covers only part of it: it never replaces one saved before.
        MessageBox::information(this, "Benchmark",
                                Operation::preformatted("Benchmark stopped: the summary was not saved."),
                                _ui->led_to_file->text());
        return;
    }
    saveSummary(_ui->led_to_file->text(), _ui->pte_summary->toPlainText());
}

void Benchmark::saveSummary(const QString& path, const QString& text) {
    // The writer runs only once the file is open, which tells a file never created from one not saved.
    bool opened = false;
    bool written = false;
    try {
        written = Operation::writeSafely(
            path,
            [&opened, &text](QIODevice& device) {
                opened = true;
                const QByteArray bytes = text.toUtf8();
                return device.write(bytes) == bytes.size();
            },
            QIODevice::WriteOnly | QIODevice::Text);
    } catch (const std::exception&) {
        written = false;
    }
    if (!opened) {
        MessageBox::error(this, "Save Summary", Operation::preformatted("File could not be created."), path);
    } else if (!written) {
        MessageBox::error(this, "Save Summary", Operation::preformatted("File could not be saved."), path);
    } else {
        MessageBox::information(this, "Benchmark", Operation::preformatted("Benchmark successfully saved."), path);
    }
}

}  // namespace ovqt
