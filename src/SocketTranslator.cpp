#include "SocketTranslator.h"

#include <QStringList>

namespace ovqt {

namespace {

// The white space of a regular expression's "\s" (ASCII only) and the comma: both separate values.
bool isSeparator(QChar c) {
    switch (c.unicode()) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
        case ',':
            return true;
        default:
            return false;
    }
}

// The values of a row joined by single blanks.
QString joinValues(const QString& row) {
    QString result;
    result.reserve(row.size());
    int i = 0;
    const int size = row.size();
    while (i < size) {
        while (i < size && isSeparator(row.at(i))) ++i;
        const int start = i;
        while (i < size && !isSeparator(row.at(i))) ++i;
        if (i > start) {
            if (!result.isEmpty()) result += QLatin1Char(' ');
            result += QStringView(row).mid(start, i - start);
        }
    }
    return result;
}

}  // namespace

SocketTranslator::SocketTranslator(QObject* parent) : QObject(parent) {}

SocketTranslator::~SocketTranslator() = default;

PlainTextTranslator::PlainTextTranslator(QObject* parent) : SocketTranslator(parent) {}

PlainTextTranslator::~PlainTextTranslator() = default;

QString PlainTextTranslator::translate(const QString& message) const {
    static const QLatin1String inputLabel("InputValues:");
    static const QLatin1String outputLabel("OutputValues:");
    static const QLatin1String ruleBlockLabel("RuleBlocks:");

    QStringList rows;
    // Every single CR or LF ends a line, so CR LF pairs and blank lines leave nothing behind.
    int lineStart = 0;
    const int size = message.size();
    for (int i = 0; i <= size; ++i) {
        if (i < size && message.at(i) != QLatin1Char('\r') && message.at(i) != QLatin1Char('\n')) continue;
        QString line = message.mid(lineStart, i - lineStart);
        lineStart = i + 1;
        if (line.isEmpty()) continue;
        if (line.startsWith(inputLabel)) {
            line = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
        } else if (line.startsWith(ruleBlockLabel) || line.startsWith(outputLabel)) {
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString& part : parts) rows.append(joinValues(part));
    }
    return rows.join(QLatin1Char('\n'));
}

QString PlainTextTranslator::defaultText() const { return QString(); }

}  // namespace ovqt
