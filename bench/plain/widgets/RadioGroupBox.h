#pragma once
// The same-form floor's radio group: Qt's own group box.
#include <QGroupBox>

class RadioGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
};
