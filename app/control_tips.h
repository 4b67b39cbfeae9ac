// The window's tooltips: what each control does and its key, from one table.
#pragma once

#include <QString>

class QWidget;
struct FormControls;

// Sets every control's tip; `txtMode`: the format SAVE and LOAD use now, which their tips name.
void ShowControlTips(const FormControls& controls, bool txtMode);
// The control's own tip; empty for a control the table does not name.
QString ControlTip(const FormControls& controls, bool txtMode, const QWidget* control);
