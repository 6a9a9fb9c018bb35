#include "window/WindowDressing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>

#include <cmath>

namespace WindowDressing {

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

// The form's own colours: the classic light button face and black window text. The form's
// panels and captions are drawn on them, so a desktop palette (a dark one above all) must not
// replace them: white text would land on the silver panels and dark red on dark grey.
QPalette formPalette()
{
    const QColor BtnFace(240, 240, 240);
    const QColor WindowText(0, 0, 0);
    const QColor GreyText(120, 120, 120); // disabled and placeholder text
    QPalette palette(BtnFace);            // the 3-D shades worked out from the face, black text
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? GreyText : WindowText;
        palette.setColor(group, QPalette::Window, BtnFace);
        palette.setColor(group, QPalette::Button, BtnFace);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, disabled ? BtnFace : QColor(Qt::white));
        palette.setColor(group, QPalette::AlternateBase, QColor(247, 247, 247));
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, GreyText);
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, WindowText);
        palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
        palette.setColor(group, QPalette::Light, BtnFace.lighter(150));
        palette.setColor(group, QPalette::Midlight, BtnFace.lighter(115));
        palette.setColor(group, QPalette::Mid, BtnFace.darker(150));
        palette.setColor(group, QPalette::Dark, BtnFace.darker(200));
        palette.setColor(group, QPalette::Shadow, Qt::black);
    }
    return palette;
}

// A borderless edit box wide enough for its text, whatever the scale does to the font's
// advances: a box of the form's width cut the "8" of "$378" at 200 %.
void fitCaption(QLineEdit& caption)
{
    QStyleOptionFrame option;
    option.initFrom(&caption);
    option.lineWidth = 0;
    const QRect contents =
        caption.style()->subElementRect(QStyle::SE_LineEditContents, &option, &caption);
    // The edit box keeps two pixels each side of its text and one for the cursor.
    const int needed =
        int(std::ceil(QFontMetricsF(caption.font()).horizontalAdvance(caption.text()))) + 5 +
        (caption.width() - contents.width());
    if (needed > caption.width())
        caption.resize(needed, caption.height());
}

// The form's palette is the application's palette for the form's class rather than one set on
// the window: a palette set on a window reaches each child as a copy with a cache key of its
// own, and Fusion then draws every push button's bevel anew instead of once per size (33 more
// rounded rectangles, about 3 M instructions, in the first frame). Where the style alters a
// palette given that way, the window takes it as its own after all. Setting the application's
// palette drops the one for the class; the window then puts it back (see changeEvent).
void applyFormStyle(QWidget& form)
{
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        style->setParent(QCoreApplication::instance());
    }
    form.setStyle(style);
    for (QWidget* child : form.findChildren<QWidget*>())
        child->setStyle(style);
}

void applyFormPalette(QWidget& form)
{
    if (form.testAttribute(Qt::WA_SetPalette))
        return;
    const QPalette palette = formPalette();
    if (QApplication::palette(&form) != palette) {
        QApplication::setPalette(palette, form.metaObject()->className());
        if (QApplication::palette(&form) != palette) {
            form.setPalette(palette);
            return;
        }
    }
    // Qt tells windows of a new palette only once its event loop runs, and a window takes the
    // palette for its class only once it is of that class: the window is told here.
    if (form.palette() != palette)
        form.setPalette(QPalette());
}

} // namespace WindowDressing
