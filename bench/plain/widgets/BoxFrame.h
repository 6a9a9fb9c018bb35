#pragma once
// The same-form floor's box: Qt's own frame, which the form's box properties belong to.
#include <QFrame>

class BoxFrame : public QFrame {
public:
    using QFrame::QFrame;
};
