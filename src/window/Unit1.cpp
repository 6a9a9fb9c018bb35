#include "Unit1.h"

#include "ALed.h"
#include "DetachedStart.h"
#include "IOport.h"
#include "LCDScreen.h"
#include "ParallelPort.h"
#include "StrToInt.h"
#include "ui_Unit1.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>

using namespace ParallelPort;

namespace {

const QColor InitOffColor(210, 135, 0);
const QColor InitOnColor(255, 200, 100);

constexpr int EffectIntervalMs = 100;
constexpr int BannerDelayMs = 50;
const QStringList BannerScript{QStringLiteral("[VertScroll(0); HorzScroll(-2); ]")};

// Mode 1: the data indicators lit at BarStep 1..16; a bar that grows from LED1 to LED8 and
// then shrinks from the LED1 side.
constexpr std::array<quint8, 16> BarTable{0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF,
                                          0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00};

// Mode 2: per PatternIndex 0..6, the byte for the port (none: keep PortData), the indicators
// switched off, then the indicators toggled.
struct PatternRow {
    std::optional<quint8> portData;
    quint8 switchOff;
    quint8 toggle;
};
const std::array<PatternRow, 7> PatternTable{{
    {0x81, 0x00, 0x81},
    {0x42, 0x00, 0x42},
    {0x24, 0x00, 0x24},
    {0x18, 0x00, 0x18},
    {0x24, 0x18, 0x24},
    {0x42, 0x00, 0x42},
    {std::nullopt, 0x81, 0x00},
}};

// The close button's glyph: a cross in the button's text colour. It is drawn rather than
// taken from the style, whose close icon is read from image files, and reading any image file
// loads every image-format plugin (about 3 ms and 0.8 MB at start-up).
QIcon closeGlyph(const QColor& colour, qreal ratio)
{
    constexpr int Size = 16;
    QPixmap pixmap(QSize(Size, Size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2));
    painter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    painter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    return QIcon(pixmap);
}

QString byteBoxText(qint32 value)
{
    return QStringLiteral("$%1").arg(quint32(value), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TForm1::TForm1(IOSpace& space, ErrorReport report, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , m_report(std::move(report))
    , m_ioport(new TIOport(space, this))
    , m_timer1(new QTimer(this))
    , m_animator(new TLCDAnimator(this))
{
    ui->setupUi(this);
    move(276, 140);
    // Labels take the size of their text.
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    ui->bitBtnFechar->setIcon(
        closeGlyph(ui->bitBtnFechar->palette().color(QPalette::ButtonText), devicePixelRatioF()));
    // The register captions are edit boxes without a border, on the window's own colour.
    for (QLineEdit* caption : {ui->Edit1, ui->Edit2}) {
        QPalette palette = caption->palette();
        palette.setBrush(QPalette::Base, palette.window());
        caption->setPalette(palette);
    }

    m_ioport->setObjectName(QStringLiteral("IOport"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(EffectIntervalMs);
    m_timer1->setTimerType(Qt::PreciseTimer);
    m_animator->setObjectName(QStringLiteral("LCDAnimator1"));
    m_animator->setLCDScreen(ui->LCDScreen1);
    m_animator->setCode(BannerScript);
    m_animator->setAnimationDelay(BannerDelayMs);
    m_animator->setAnimationRepeating(true);

    for (const auto& line : DataLines)
        m_dataLeds[line.bit] = findChild<ThhALed*>(QLatin1String(line.indicator));
    for (const auto& line : ControlLines)
        m_controlLeds[line.bit] = findChild<ThhALed*>(QLatin1String(line.indicator));

    connectControls();
    dispatch([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::connectControls()
{
    const auto on = [this](QAbstractButton* button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { dispatch(handler); });
    };
    for (const auto& line : DataLines) {
        const int k = line.bit + 1;
        on(findChild<QAbstractButton*>(QLatin1String(line.button)), [this, k] { BtnLEDClick(k); });
    }
    for (const auto& line : ControlLines) {
        const int index = line.bit;
        on(findChild<QAbstractButton*>(QLatin1String(line.button)),
           [this, index] { ControlLineClick(index); });
    }
    on(ui->spBtnEscrever, [this] { spBtnEscreverClick(); });
    on(ui->BtnAllON, [this] { BtnAllONClick(); });
    on(ui->BtnAllOFF, [this] { BtnAllOFFClick(); });
    on(ui->BtnReset, [this] { BtnResetClick(); });
    on(ui->BtnATMEL, [this] { BtnATMELClick(); });
    on(ui->spBtnLEDs, [this] { spBtnLEDsClick(); });
    // Only a change of the selected item counts as a click of the group.
    for (QAbstractButton* item : {ui->RGmodo_0, ui->RGmodo_1}) {
        connect(item, &QAbstractButton::toggled, this, [this](bool checked) {
            if (checked)
                dispatch([this] { RGmodoClick(); });
        });
    }
    connect(ui->bitBtnFechar, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_timer1, &QTimer::timeout, this, [this] { dispatch([this] { Timer1Timer(); }); });
}

void TForm1::dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (m_report)
            m_report(QString::fromUtf8(e.what()));
    }
}

void TForm1::FormCreate()
{
    ui->Init->setFalseColor(InitOffColor);
    ui->Init->setTrueColor(InitOnColor);
    IdlePort();
    m_animator->setAnimationEnabled(true);
}

// --- Port steps shared by the handlers ---

void TForm1::writeData(quint8 value)
{
    m_ioport->setPortAddress(DataPort);
    m_ioport->setPortData(value);
    m_ioport->WritePort();
}

void TForm1::IdlePort()
{
    m_ioport->setPortAddress(ControlPort);
    m_ioport->setPortData(ControlAllOff);
    m_ioport->WritePort();
    writeData(0);
}

void TForm1::ClearDataIndicators()
{
    setDataIndicators(0);
}

void TForm1::setDataIndicators(quint8 mask)
{
    for (const auto& line : DataLines)
        m_dataLeds[line.bit]->setValue(mask & line.weight);
}

void TForm1::setControlIndicators(bool on)
{
    for (ThhALed* led : m_controlLeds)
        led->setValue(on);
}

quint8 TForm1::litDataByte() const
{
    quint8 byte = 0;
    for (const auto& line : DataLines) {
        if (m_dataLeds[line.bit]->Value())
            byte |= line.weight;
    }
    return byte;
}

void TForm1::stopEffect()
{
    if (m_timer1->isActive())
        m_timer1->stop();
}

// --- Data lines ---

void TForm1::BtnLEDClick(int k)
{
    const auto& line = DataLines.at(k - 1);
    stopEffect();
    ui->edBase->setText(QLatin1String(AddressTextData));
    m_ioport->setPortAddress(DataPort);

    ThhALed* led = m_dataLeds[line.bit];
    const bool switchingOn = !led->Value();
    led->setValue(switchingOn);
    // The port gets the lines the indicators show, even where the effect or "Liga todos" left
    // the running value with weights whose indicators are off.
    const qint32 value = litDataByte();
    ui->edCont->setText(byteBoxText(switchingOn ? line.weight : value));
    m_ioport->setPortData(quint8(value));
    m_ioport->WritePort();
    m_dataValue = value;
}

void TForm1::spBtnEscreverClick()
{
    ui->edBase->setText(QLatin1String(AddressTextData));
    const qint32 value = StrToInt(ui->edCont->text());
    // The address is the one the last action left: the data register after every action.
    m_ioport->setPortData(quint8(value & 0xFF));
    m_ioport->WritePort();
}

// --- Control lines and group commands ---

void TForm1::ControlLineClick(int index)
{
    const auto& line = ControlLines.at(index);
    stopEffect();
    ui->edBase->setText(QLatin1String(AddressTextControl));
    ClearDataIndicators();
    writeData(0);
    m_dataValue = 0;
    m_ioport->setPortAddress(ControlPort);
    ThhALed* own = m_controlLeds[line.bit];
    if (!own->Value()) {
        for (ThhALed* led : m_controlLeds)
            led->setValue(led == own);
        m_ioport->setPortData(line.onCode);
        m_ioport->WritePort();
        writeData(0);
    } else {
        setControlIndicators(false);
        IdlePort();
        ClearDataIndicators();
    }
}

void TForm1::BtnAllONClick()
{
    ui->edBase->setText(QLatin1String(AddressTextControl));
    setControlIndicators(true);
    m_ioport->setPortAddress(ControlPort);
    m_ioport->setPortData(ControlAllOn);
    m_ioport->WritePort();
    writeData(0);
    ClearDataIndicators();
}

void TForm1::BtnAllOFFClick()
{
    ui->edBase->setText(QLatin1String(AddressTextControl));
    setControlIndicators(false);
    IdlePort();
    ClearDataIndicators();
    m_dataValue = 0;
}

void TForm1::BtnResetClick()
{
    ui->edBase->setText(QLatin1String(AddressTextBoth));
    IdlePort();
    ClearDataIndicators();
    setControlIndicators(false);
    m_dataValue = 0;
}

void TForm1::BtnATMELClick()
{
    setControlIndicators(false);
    IdlePort();
    ClearDataIndicators();
    m_dataValue = 0;
    // The programmer may use the same port: let it claim the port until the next access.
    m_ioport->release();
    startProgrammer();
}

void TForm1::startProgrammer()
{
    // Started by its bare name through the PATH, never through a shell, with the tool's own
    // environment; the window does not wait for it. The search is done here, as execvp does
    // it, so that a program found but not executable is reported as such rather than missing.
    const QString name = QLatin1String(ProgrammerProgram);
    int reason = ENOENT;
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& dir : path.split(QLatin1Char(':'))) {
        const QFileInfo candidate(QDir(dir.isEmpty() ? QStringLiteral(".") : dir), name);
        if (!candidate.exists() || candidate.isDir())
            continue;
        if (!candidate.isExecutable()) {
            reason = EACCES;
            continue;
        }
        // Started without the port grant that a --direct tester holds.
        reason = startDetachedWithoutPortGrant(candidate.absoluteFilePath());
        if (reason == 0)
            return;
        break;
    }
    throw std::runtime_error(QStringLiteral("Não foi possível iniciar \"%1\": %2")
                                 .arg(name, QString::fromLocal8Bit(std::strerror(reason)))
                                 .toStdString());
}

// --- The running-light effect ---

void TForm1::spBtnLEDsClick()
{
    m_ioport->setPortAddress(ControlPort);
    m_ioport->setPortData(ControlAllOff);
    m_ioport->WritePort();
    setControlIndicators(false);
    writeData(0);
    ClearDataIndicators();
    m_patternIndex = 0;
    if (m_timer1->isActive())
        m_timer1->stop();
    else
        m_timer1->start();
}

void TForm1::RGmodoClick()
{
    m_patternIndex = -1;
}

void TForm1::Timer1Timer()
{
    m_ioport->setPortAddress(DataPort);
    ui->edBase->setText(QLatin1String(AddressTextData));

    if (ui->RGmodo_0->isChecked()) {
        if (m_lastEffectMode == 1) {
            m_ioport->setPortData(0);
            m_ioport->WritePort();
            ClearDataIndicators();
            m_lastEffectMode = 0;
        }
        m_ioport->ToggleBit(m_patternIndex);
        if (m_barStep >= 1 && m_barStep <= int(BarTable.size()))
            setDataIndicators(BarTable[m_barStep - 1]);
        if (m_patternIndex == 8)
            m_patternIndex = -1;
        if (m_barStep == 16)
            m_barStep = -1;
    } else {
        if (m_lastEffectMode == 0) {
            m_ioport->setPortData(0);
            m_ioport->WritePort();
            ClearDataIndicators();
            m_lastEffectMode = 1;
        }
        if (m_patternIndex >= 0 && m_patternIndex < int(PatternTable.size())) {
            const PatternRow& row = PatternTable[m_patternIndex];
            if (row.portData)
                m_ioport->setPortData(*row.portData);
            for (const auto& line : DataLines) {
                ThhALed* led = m_dataLeds[line.bit];
                if (row.switchOff & line.weight)
                    led->setValue(false);
            }
            for (const auto& line : DataLines) {
                ThhALed* led = m_dataLeds[line.bit];
                if (row.toggle & line.weight)
                    led->setValue(!led->Value());
            }
        }
        m_ioport->WritePort();
        if (m_patternIndex == 6)
            m_patternIndex = -1;
    }
    if (m_barStep > 18)
        m_barStep = -1;
    ++m_patternIndex;
    ++m_barStep;
}
