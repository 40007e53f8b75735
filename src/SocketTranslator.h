// Translators of the text that peers of the simulation's sockets send into rows of input values.
#pragma once

#include <QObject>
#include <QString>

namespace ovqt {

// Turns a received text into rows of input values, one row per line, values separated by single blanks.
// Translators are created without parent and owned by the socket object that uses them; translate is called
// on the socket's own thread, so it keeps no state.
class SocketTranslator : public QObject {
    Q_OBJECT
public:
    explicit SocketTranslator(QObject* parent = nullptr);
    ~SocketTranslator() override;

    // The rows of the received text; never fails.
    virtual QString translate(const QString& message) const = 0;
    // The text a peer would send when it has nothing to say.
    virtual QString defaultText() const = 0;
};

// Plain rows of numbers separated by blanks, commas or semicolons, and the labelled lines "InputValues:"
// (kept), "OutputValues:" and "RuleBlocks:" (dropped).
class PlainTextTranslator : public SocketTranslator {
    Q_OBJECT
public:
    explicit PlainTextTranslator(QObject* parent = nullptr);
    ~PlainTextTranslator() override;

    QString translate(const QString& message) const override;
    // The empty text.
    QString defaultText() const override;
};

}  // namespace ovqt
