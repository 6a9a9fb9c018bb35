#include "window/TesterWindow.h"

#include "launch/Programmer.h"
#include "port/IOSpace.h"
#include "port/IOport.h"
#include "port/ParallelPort.h"
#include "ui_TesterWindow.h"
#include "widgets/LCDAnimator.h"
#include "widgets/LedIndicator.h"
#include "widgets/ScreenFit.h"
#include "window/StrToInt.h"
#include "window/WindowDressing.h"

#include <QAction>
#include <QLineEdit>
#include <QTimer>

#include <exception>

using namespace ParallelPort;

namespace {

const QColor InitOffColor(210, 135, 0);
const QColor InitOnColor(255, 200, 100);

constexpr int EffectIntervalMs = 100;
constexpr int BannerDelayMs = 50;
// The effect's ticks can then fall on the banner's steps (see spBtnLEDsClick).
static_assert(EffectIntervalMs % BannerDelayMs == 0);
const QStringList BannerScript{QStringLiteral("[VertScroll(0); HorzScroll(-2); ]")};

// What the address box shows: the register the last action used.
const QString AddressTextData = QStringLiteral("$378");
const QString AddressTextControl = QStringLiteral("$37A");
const QString AddressTextBoth = QStringLiteral("$37A e $378");

// Where the form puts the window, in logical pixels.
const QPoint FormPosition(276, 140);

QString byteBoxText(qint32 value)
{
    return QStringLiteral("$%1").arg(quint32(value), 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TForm1::TForm1(IOSpace& space, ErrorHandler report, QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TForm1>())
    , m_report(std::move(report))
    , m_ioport(new TIOport(space, this))
    , m_timer1(new QTimer(this))
    , m_animator(new TLCDAnimator(this))
{
    ui->setupUi(this);
    // The form's look whatever style the desktop sets: styles such as Adwaita-Dark draw their
    // own dark faces and wider frames over the form's palette and sizes.
    WindowDressing::applyFormStyle(*this);
    WindowDressing::applyFormPalette(*this);
    // Labels take the size of their text.
    for (QLabel* label : findChildren<QLabel*>())
        label->adjustSize();
    ui->bitBtnFechar->setIcon(WindowDressing::closeGlyph(
        ui->bitBtnFechar->palette().color(QPalette::ButtonText), devicePixelRatioF()));
    // The register captions are edit boxes without a border, on the window's own colour.
    for (QLineEdit* caption : {ui->Edit1, ui->Edit2}) {
        QPalette palette = caption->palette();
        palette.setBrush(QPalette::Base, palette.window());
        caption->setPalette(palette);
        // A text wider than its box scrolls to keep the cursor in view, and setText and Tab
        // leave the cursor at the end; the caption reads from its start whenever at rest.
        caption->setCursorPosition(0);
        caption->installEventFilter(this);
        WindowDressing::fitCaption(*caption);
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

    m_dataLeds = {ui->LED1, ui->LED2, ui->LED3, ui->LED4, ui->LED5, ui->LED6, ui->LED7, ui->LED8};
    m_controlLeds = {ui->Strobe, ui->AFeed, ui->Init, ui->SLCT}; // in the order of their bits

    connectControls();
    dispatch([this] { FormCreate(); });
    ScreenFit::place(*this, FormPosition);
}

TForm1::~TForm1() = default;

void TForm1::connectControls()
{
    const auto on = [this](QAbstractButton* button, auto handler) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] { dispatch(handler); });
    };
    const std::array<QAbstractButton*, 8> pinButtons{ui->BtnLED1, ui->BtnLED2, ui->BtnLED3,
                                                     ui->BtnLED4, ui->BtnLED5, ui->BtnLED6,
                                                     ui->BtnLED7, ui->BtnLED8};
    for (int k = 1; k <= int(pinButtons.size()); ++k)
        on(pinButtons[k - 1], [this, k] { BtnLEDClick(k); });
    const std::array<QAbstractButton*, 4> lineButtons{ui->BtnStrobe, ui->BtnAutoF, ui->BtnInit,
                                                      ui->BtnSLCT};
    for (int index = 0; index < int(lineButtons.size()); ++index)
        on(lineButtons[index], [this, index] { ControlLineClick(index); });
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
    // Return in the byte box sends it, as "Envia" does; "Envia" itself takes no focus.
    connect(ui->edCont, &QLineEdit::returnPressed, ui->spBtnEscrever, &QAbstractButton::click);
    // Ctrl+Q closes the window as "Sair" does. Escape does nothing: the window is no dialog.
    auto* quit = new QAction(this);
    quit->setObjectName(QStringLiteral("actionSair"));
    // Named, not QKeySequence::Quit, which some platforms' key schemes leave empty.
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::WindowShortcut);
    addAction(quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    connect(m_timer1, &QTimer::timeout, this, [this] { dispatch([this] { Timer1Timer(); }); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == ui->Edit1 || watched == ui->Edit2))
        static_cast<QLineEdit*>(watched)->setCursorPosition(0);
    return QWidget::eventFilter(watched, event);
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        WindowDressing::applyFormPalette(*this);
    QWidget::changeEvent(event);
}

void TForm1::dispatch(const std::function<void()>& handler)
{
    const auto report = [this](HandlerError::Kind kind, const std::exception& e) {
        if (m_report)
            m_report(HandlerError{kind, QString::fromUtf8(e.what())});
    };
    try {
        handler();
    } catch (const PortRefused& e) {
        report(HandlerError::PortRefusal, e);
    } catch (const ConversionError& e) {
        report(HandlerError::NotANumber, e);
    } catch (const std::exception& e) {
        report(HandlerError::Other, e);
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

void TForm1::writeControl(quint8 code)
{
    m_ioport->setPortAddress(ControlPort);
    m_ioport->setPortData(code);
    m_ioport->WritePort();
}

void TForm1::IdlePort()
{
    writeControl(ControlAllOff);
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
    ui->edBase->setText(AddressTextData);
    m_ioport->setPortAddress(DataPort);

    ThhALed* led = m_dataLeds.at(line.bit);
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
    ui->edBase->setText(AddressTextData);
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
    ui->edBase->setText(AddressTextControl);
    ClearDataIndicators();
    writeData(0);
    m_dataValue = 0;
    m_ioport->setPortAddress(ControlPort);
    ThhALed* own = m_controlLeds.at(line.bit);
    if (!own->Value()) {
        for (ThhALed* led : m_controlLeds)
            led->setValue(led == own);
        writeControl(line.onCode);
        writeData(0);
    } else {
        setControlIndicators(false);
        IdlePort();
        ClearDataIndicators();
    }
}

void TForm1::BtnAllONClick()
{
    ui->edBase->setText(AddressTextControl);
    setControlIndicators(true);
    writeControl(ControlAllOn);
    writeData(0);
    ClearDataIndicators();
}

void TForm1::BtnAllOFFClick()
{
    ui->edBase->setText(AddressTextControl);
    setControlIndicators(false);
    IdlePort();
    ClearDataIndicators();
    m_dataValue = 0;
}

void TForm1::BtnResetClick()
{
    ui->edBase->setText(AddressTextBoth);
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
    Programmer::launch();
}

// --- The running-light effect ---

void TForm1::spBtnLEDsClick()
{
    writeControl(ControlAllOff);
    setControlIndicators(false);
    writeData(0);
    ClearDataIndicators();
    m_effect.patternIndex = 0;
    if (m_timer1->isActive()) {
        m_timer1->stop();
    } else {
        m_timer1->start();
        // In step with the banner, each tick comes with a banner step: the program wakes and
        // repaints once for both, not once for each. The banner's next step comes up to one
        // step late, once.
        m_animator->restartInterval();
    }
}

void TForm1::RGmodoClick()
{
    m_effect.patternIndex = -1;
}

void TForm1::Timer1Timer()
{
    m_ioport->setPortAddress(DataPort);
    ui->edBase->setText(AddressTextData);
    const EffectTick tick = effectTick(m_effect, ui->RGmodo_0->isChecked() ? 0 : 1, litDataByte());
    if (tick.clearFirst) {
        writeData(0);
        ClearDataIndicators();
        m_effect.lastEffectMode = tick.next.lastEffectMode;
    }
    if (tick.portData)
        m_ioport->setPortData(*tick.portData);
    if (tick.indicatorsBefore)
        setDataIndicators(*tick.indicatorsBefore);
    if (tick.toggleBit)
        m_ioport->ToggleBit(*tick.toggleBit);
    else
        m_ioport->WritePort();
    if (tick.indicatorsAfter)
        setDataIndicators(*tick.indicatorsAfter);
    m_effect = tick.next;
}
