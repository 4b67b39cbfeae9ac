// The table of the window's tooltips.
#include "app/control_tips.h"

#include "app/IndicatorShape.h"
#include "app/MemoBox.h"
#include "app/PreferencesWindow.h"
#include "app/form_controls.h"
#include "chart/ChartWidget.h"
#include "files/shot_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <utility>
#include <vector>

namespace {

const QString kStatsWindowKeys = QStringLiteral("\nDouble-click or Ctrl+I: the statistics window");

// What each control does and its key: the one table of the window's tooltips.
std::vector<std::pair<const QWidget*, QString>> ControlTips(const FormControls& f, bool txtMode) {
    const QString vavg = QStringLiteral("VAVG: average velocity of the shots");
    const QString vmax = QStringLiteral("VMAX: highest velocity");
    const QString vmin = QStringLiteral("VMIN: lowest velocity");
    const QString dv = QStringLiteral("dV: extreme spread, highest minus lowest velocity");
    const QString sv = QStringLiteral("SV: standard deviation of the shots");
    const QString nr = QStringLiteral("NR: number of shots");
    const QString eavg = QStringLiteral("EAVG: average energy (PAVG: average power factor)");
    const QString format = u'\n' + FileFormatHint(txtMode); // the format SAVE and LOAD use now
    return {
        {f.Label1, QStringLiteral("The serial port of the meter")},
        {f.ComboBox1, QStringLiteral("Serial ports found; opening the list looks for them again")},
        {f.Button1, QStringLiteral("OPEN: opens the chosen port at 19200 baud (CLOSE closes it)")},
        {f.ButtonClear, QStringLiteral("CLEAR: removes every shot from the window (files stay)")},
        {f.ButtonSave,
         QStringLiteral("SAVE: writes the shots, or the A-B range, to a file; Ctrl+T: TXT or CSV") + format},
        {f.Button2,
         QStringLiteral("LOAD: adds the shots of a file, VELORA's or another chronograph's; Ctrl+T: TXT "
                        "or CSV") +
             format},
        {f.SpeedButton3,
         QStringLiteral("R - REFRESH (Ctrl+R): shots, chart and statistics anew from the list, "
                        "after you edited it or after a tool")},
        {f.SpeedButton5,
         QStringLiteral("SYM: first minus last shot, second minus second-last...; R brings the "
                        "shots back")},
        {f.SpeedButton6, QStringLiteral("CMP: these shots minus those of a file, shot by shot; R brings the "
                                        "shots back")},
        {f.SpeedButton7, QStringLiteral("dV: differences of consecutive shots; R brings the shots back")},
        {f.SpeedButton8,
         QStringLiteral("IM: saves the statistics with a picture of the chart as a JPEG image")},
        {f.ButtonBT, QStringLiteral("BT: connects to the Bluetooth LE meter named on the bottom panel, or "
                                    "disconnects")},
        {f.CheckBox4, QStringLiteral("Ble: shows the Bluetooth LE panel at the bottom")},
        {f.client->findChild<QToolButton*>(QString::fromLatin1(kPreferencesButtonName)),
         QStringLiteral(
             "Preferences (Ctrl+,): the look, chart, meter, files, autosave, filter and Bluetooth LE "
             "settings")},
        {f.Memo1,
         QStringLiteral("The shots, one velocity a line; after editing, R (Ctrl+R) takes the edit over")},
        {f.Label2, QStringLiteral("The newest shot's velocity")},
        {f.Label16, QStringLiteral("Velocity unit; point at it for the newest velocity in the other unit")},
        {f.Label15, QStringLiteral("The newest shot's energy; Ctrl+P: IPSC power factor, Ctrl+O: plain power "
                                   "factor, the same key again: energy")},
        {f.Label17, QStringLiteral("Energy unit; point at it for the energy in the other unit")},
        {f.GridPanel1,
         QStringLiteral("Statistics of the shots, or of the A-B range while it is on") + kStatsWindowKeys},
        {f.Label9, vavg + kStatsWindowKeys},
        {f.Label3, vavg + kStatsWindowKeys},
        {f.Label10, vmax + kStatsWindowKeys},
        {f.Label4, vmax + kStatsWindowKeys},
        {f.Label11, vmin + kStatsWindowKeys},
        {f.Label5, vmin + kStatsWindowKeys},
        {f.Label12, dv + kStatsWindowKeys},
        {f.Label6, dv + kStatsWindowKeys},
        {f.Label13, sv + kStatsWindowKeys},
        {f.Label7, sv + kStatsWindowKeys},
        {f.Label14, nr + kStatsWindowKeys},
        {f.Label8, nr + kStatsWindowKeys},
        {f.Label21, eavg + kStatsWindowKeys},
        {f.Label19, eavg + kStatsWindowKeys},
        {f.Edit1, QStringLiteral("Projectile weight in the unit beside it, for the energy and power factor")},
        {f.Label18, QStringLiteral("Weight unit; point at it for the weight in the other units")},
        {f.CheckBox1, QStringLiteral("Units: metric (m/s, J) when ticked, imperial (ft/s, ft-lb) when not")},
        {f.CheckBox2,
         QStringLiteral("Mix: the weight in the other system than the velocity (gr with m/s, g with "
                        "ft/s)")},
        {f.Label20,
         QStringLiteral("Status line: the result of the last command; over the chart, the shot under "
                        "the pointer")},
        {f.CheckBoxScroll, QStringLiteral("Chart: the view follows the newest shots")},
        {f.CheckBoxAuto,
         QStringLiteral("Auto: the velocity axis fits the shots in view, with a small margin")},
        {f.CheckBoxAuto50,
         QStringLiteral("Auto50: the velocity axis fits the shots in view, with a wide margin")},
        {f.SpeedButton1, QStringLiteral("X0: the view to the first shots")},
        {f.SpeedButton2, QStringLiteral("XN: the view to the newest shots")},
        {f.SpeedButton4, QStringLiteral("+: zoom in on the shots")},
        {f.SpeedButton9, QStringLiteral("-: zoom out")},
        {f.Chart1,
         QStringLiteral("Click a point: its line in the list. Right-drag: move the A-B markers or draw a "
                        "zoom band. Wheel: zoom\nAlt+B: A-B range on, results, off. Alt+A / Alt+N: keep "
                        "the shots inside / outside A-B (with Ctrl: zeros in their place). Ctrl+F: FILTER")},
        {f.Edit2, QStringLiteral("The Bluetooth LE device to connect to: its name or address")},
        {f.CONNECT, QStringLiteral("CONNECT: connects to the device named on the left")},
        {f.SCAN, QStringLiteral("SCAN: looks for Bluetooth LE devices for 5 seconds")},
        {f.Memo2, QStringLiteral("The Bluetooth LE link's state and the devices a scan found")},
        {f.Shape1, QStringLiteral("The Bluetooth LE link's state light")},
        {f.CheckBox3, QStringLiteral("auto: connects to the last device 1.5 s after each start")},
    };
}

} // namespace

void ShowControlTips(const FormControls& controls, bool txtMode) {
    for (const auto& [control, tip] : ControlTips(controls, txtMode)) {
        if (control)
            const_cast<QWidget*>(control)->setToolTip(tip);
    }
}

QString ControlTip(const FormControls& controls, bool txtMode, const QWidget* control) {
    for (const auto& [tipped, tip] : ControlTips(controls, txtMode)) {
        if (tipped == control)
            return tip;
    }
    return {};
}
