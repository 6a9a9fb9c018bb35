/*
 * Turns port operations and switch changes into lines of text and hands each one to the OutputFile
 * it owns, which does the buffering and keeps any failure. follow() registers an observer that
 * passes a port's operations to write(), so lines appear in the order the port reports them.
 * Nothing is held back here, which leaves finish() with only the file to close.
 */
#include "recording/TraceWriter.h"

#include "pins/PinLevels.h"
#include "port/PortOperation.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringBuilder>

#include <array>

QString formatOperation(const PortOperation& op)
{
    // A trace writes one of these for every operation of the running effect, so the line is
    // put together in one go rather than through arg()'s parsing of a pattern.
    const auto hex = [](quint16 word) {
        std::array<char, 4> digits{};
        // Filled from the last digit back, so short values keep their leading zeros: 0x37a yields
        // a, 7, 3, then 0, giving "037a".
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, word >>= 4)
            *digit = "0123456789abcdef"[word & 0xF];
        return digits;
    };
    // The arrays have no terminating null and the QLatin1String views below only point into them,
    // so they need names that live until the whole line is built.
    const std::array<char, 4> address = hex(op.address);
    const std::array<char, 4> word = hex(op.word);
    return QLatin1String(op.kind == PortOperation::Out ? "out 0x" : "in 0x") %
           QLatin1String(address.data(), address.size()) % QLatin1String(" 0x") %
           QLatin1String(word.data(), word.size());
}

std::unique_ptr<TraceWriter> TraceWriter::open(const QString& path, QString* error)
{
    return open(QFile::encodeName(path), error);
}

std::unique_ptr<TraceWriter> TraceWriter::open(const QByteArray& path, QString* error)
{
    auto file =
        OutputFile::open(path, QLatin1String(QT_TRANSLATE_NOOP("OutputFile", "the trace")), error);
    if (!file)
        return nullptr;
    return std::make_unique<TraceWriter>(std::move(file));
}

TraceWriter::TraceWriter(std::unique_ptr<OutputFile> file)
    : m_file(std::move(file))
{
}

TraceWriter::~TraceWriter()
{
    finish();
}

void TraceWriter::follow(ObservedPort& port)
{
    port.addObserver([this](const PortOperation& op) { write(op); });
}

void TraceWriter::write(const PortOperation& op)
{
    m_file->write(formatOperation(op).toLatin1().append('\n'));
}

void TraceWriter::writeSwitch(int pin, bool high)
{
    m_file->write(
        QStringLiteral("switch %1 %2\n")
            .arg(PinLevels::wireName(pin), high ? QStringLiteral("1") : QStringLiteral("0"))
            .toLatin1());
}

bool TraceWriter::finish()
{
    // A second close() only returns the first one's result, so the destructor may call this after
    // an explicit finish().
    return m_file->close();
}
